# The zip backend writes through zlib and reads through libzip, which is loaded
# on the first unzip call: only its headers are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZORV_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(ZORV_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${target} PUBLIC PkgConfig::ZORV_ZLIB)
target_include_directories(${target} SYSTEM PRIVATE ${ZORV_LIBZIP_INCLUDE_DIRS})
