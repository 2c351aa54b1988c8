# Embedded route: SQLite with virtual tables over .MDB (libmdb), .XLS (freexl)
# and .DBF files; ODBC route: unixODBC.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZORV_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZORV_MDB REQUIRED IMPORTED_TARGET libmdb)
pkg_check_modules(ZORV_FREEXL REQUIRED IMPORTED_TARGET freexl)
pkg_check_modules(ZORV_ODBC REQUIRED IMPORTED_TARGET odbc)
target_link_libraries(${target} PUBLIC PkgConfig::ZORV_SQLITE PkgConfig::ZORV_MDB PkgConfig::ZORV_FREEXL
                      PkgConfig::ZORV_ODBC)
