#pragma once
// The connection object of the SQL classes.  It takes the system's ODBC
// connection strings unchanged and reaches the data by one of two routes:
// the embedded engine over the file named by DBQ (Access .MDB, Excel .XLS,
// a dBASE folder or file), or, for a driver named in the setting
// [SQL] OdbcDrivers (names separated by ";"), the unixODBC driver of that name.

#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/os_path.h"
#include "platform/sql/sql_status.h"

namespace zorv {

class Window;
namespace sql {
class Route;
}

class SQLConnection {
public:
    SQLConnection();
    ~SQLConnection();
    SQLConnection(const SQLConnection&) = delete;
    SQLConnection& operator=(const SQLConnection&) = delete;

    /// Connects with the connection string (Windows-1252).  The owner window
    /// and the completion mode are accepted as the platform takes them; no
    /// prompt is ever shown.  TRUE when connected; else status() says why.
    bool DriverConnect(const Window* owner, int completion, std::string_view connectString);
    /// Drops the connection; TRUE when one was open.
    bool Disconnect();
    bool connected() const;
    const SQLStatus& status() const { return status_; }

    /// The folder a dBASE connection string without DBQ or DefaultDir reads,
    /// or the data file in it, which must then be a table; the working
    /// directory when not set.
    void setDefaultFolder(OsPath folder) { defaultFolder_ = std::move(folder); }

    /// The route of an open connection; null when not connected.
    std::shared_ptr<sql::Route> route() const { return route_; }

private:
    std::shared_ptr<sql::Route> route_;
    SQLStatus status_;
    OsPath defaultFolder_;
};

}  // namespace zorv
