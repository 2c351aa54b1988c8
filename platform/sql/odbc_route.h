#pragma once
// The ODBC route: a driver of unixODBC, for driver names the settings send there.

#include <memory>

#include "platform/sql/sql_route.h"

namespace zorv::sql {

class OdbcRoute : public Route {
public:
    /// Connects with `connectString` (Windows-1252, keys as the driver wants
    /// them); null with `error` set when the driver refuses.
    static std::unique_ptr<OdbcRoute> connect(std::string_view connectString, std::string& error);
    ~OdbcRoute() override;

    bool tables(std::vector<CatalogRow>& rows, std::string& error) override;
    bool columns(std::string_view table, std::vector<CatalogRow>& rows,
                 std::string& error) override;
    std::unique_ptr<ResultSet> execute(std::string_view sql, std::string& error) override;

    struct Handles;

private:
    explicit OdbcRoute(std::shared_ptr<Handles> handles);
    std::shared_ptr<Handles> handles_;
};

}  // namespace zorv::sql
