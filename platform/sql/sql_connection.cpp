/*
 * Turns a connection string into a route. The driver name leads to ODBC when the settings list it,
 * otherwise to a file source that the embedded engine reads. Each attempt drops the earlier route
 * first, so a failed connect leaves the object disconnected, with the reason in the status. The
 * route is shared: a query that holds a copy keeps it alive after Disconnect().
 */
#include "platform/sql/sql_connection.h"

#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"
#include "platform/sql/connect_string.h"
#include "platform/sql/dbf_source.h"
#include "platform/sql/embedded_route.h"
#include "platform/sql/mdb_source.h"
#include "platform/sql/odbc_route.h"
#include "platform/sql/xls_source.h"

namespace zorv {

namespace {

// Whether the settings send this driver to ODBC.
bool routedToOdbc(const std::string& driver) {
    const std::string list = Settings::instance().value("SQL", "OdbcDrivers");
    const std::string wanted = Upper(AllTrim(driver));
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        // An empty driver name matches nothing; without this test an empty list, or a stray ";" in
        // it, would send a string without a driver to ODBC.
        if (!wanted.empty() &&
            Upper(AllTrim(std::string_view(list).substr(start, end - start))) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

enum class FileKind { Unknown, Access, Excel, DBase };

// The order of the tests decides for a name that fits several kinds: one with both "*.MDB" and
// "*.XLS" counts as Access.
FileKind kindOfDriver(const std::string& driver) {
    const std::string d = Upper(driver);
    if (d.find("*.MDB") != std::string::npos || d.find("ACCESS") != std::string::npos)
        return FileKind::Access;
    if (d.find("*.XLS") != std::string::npos || d.find("EXCEL") != std::string::npos)
        return FileKind::Excel;
    if (d.find("*.DBF") != std::string::npos || d.find("DBASE") != std::string::npos)
        return FileKind::DBase;
    return FileKind::Unknown;
}

}  // namespace

SQLConnection::SQLConnection() = default;
SQLConnection::~SQLConnection() = default;

bool SQLConnection::connected() const {
    return route_ != nullptr;
}

bool SQLConnection::Disconnect() {
    const bool was = route_ != nullptr;
    route_.reset();
    status_.clear();
    return was;
}

bool SQLConnection::DriverConnect(const Window*, int, std::string_view connectString) {
    route_.reset();
    status_.clear();
    const sql::ConnectString parts(connectString);
    const std::string driver = parts.value("Driver");
    std::string error;
    if (routedToOdbc(driver)) {
        route_ = sql::OdbcRoute::connect(parts.withUpperKeys(), error);
    } else {
        const OsPath file = pathToUtf8(parts.value("Dbq"));
        std::unique_ptr<sql::DataSource> source;
        switch (kindOfDriver(driver)) {
            case FileKind::Access:
            case FileKind::Excel:
                if (file.empty())
                    error = "No data file named (DBQ) in the connection string.";
                else if (kindOfDriver(driver) == FileKind::Access)
                    source = std::make_unique<sql::MdbSource>(file, error);
                else
                    source = std::make_unique<sql::XlsSource>(file, error);
                break;
            // Unlike the other two kinds, dBASE can do without DBQ: DefaultDir comes next, then
            // the default folder, then the working directory.
            case FileKind::DBase: {
                OsPath place = file;
                if (place.empty()) place = pathToUtf8(parts.value("DefaultDir"));
                if (place.empty())
                    place = defaultFolder_.empty() ? pathToUtf8(".") : defaultFolder_;
                source = std::make_unique<sql::DbfSource>(place, error);
                break;
            }
            case FileKind::Unknown:
                error = "Data source name not found and no default driver specified: " +
                        ansiToUtf8(driver);
                break;
        }
        error = pathFromUtf8(error);  // the sources speak UTF-8 and name their files
        // A source object exists even when opening its file failed, so the error text decides. The
        // engine takes over the source and can fail in turn, which is why the route is made only
        // after its own error is checked.
        if (source && error.empty()) {
            auto engine = std::make_unique<sql::EmbeddedEngine>(std::move(source));
            error = engine->error();
            if (error.empty()) route_ = std::make_shared<sql::EmbeddedRoute>(std::move(engine));
        }
    }
    if (!route_) status_.fail(error.empty() ? "Cannot connect." : error);
    return route_ != nullptr;
}

}  // namespace zorv
