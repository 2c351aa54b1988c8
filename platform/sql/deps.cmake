# Embedded route: SQLite with virtual tables over .MDB (read by the reader
# process, platform/reader), .XLS (our own
# record reader over the compound file that libgsf opens; libgsf is loaded on
# the first workbook read, so only its headers are used here) and .DBF files;
# ODBC route: unixODBC.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZORV_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ZORV_GSF REQUIRED IMPORTED_TARGET libgsf-1)
pkg_check_modules(ZORV_ODBC REQUIRED IMPORTED_TARGET odbc)
target_link_libraries(${target} PUBLIC PkgConfig::ZORV_SQLITE PkgConfig::ZORV_ODBC)
target_include_directories(${target} SYSTEM PRIVATE ${ZORV_GSF_INCLUDE_DIRS})
