# The zip backend writes through zlib and reads through libzip.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZORV_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(ZORV_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${target} PUBLIC PkgConfig::ZORV_ZLIB PkgConfig::ZORV_LIBZIP)
