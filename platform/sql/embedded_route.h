#pragma once
// The embedded route: SQLite over the tables of an .MDB, .XLS or .DBF source.

#include "platform/sql/embedded_engine.h"
#include "platform/sql/sql_route.h"

namespace zorv::sql {

class EmbeddedRoute : public Route {
public:
    explicit EmbeddedRoute(std::unique_ptr<EmbeddedEngine> engine) : engine_(std::move(engine)) {}
    bool tables(std::vector<CatalogRow>& rows, std::string& error) override;
    bool columns(std::string_view table, std::vector<CatalogRow>& rows,
                 std::string& error) override;
    std::unique_ptr<ResultSet> execute(std::string_view sql, std::string& error) override;

private:
    std::shared_ptr<EmbeddedEngine> engine_;
};

}  // namespace zorv::sql
