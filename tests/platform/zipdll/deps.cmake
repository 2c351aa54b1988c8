# The tests write AES archives with libzip itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZORV_TEST_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${target} PRIVATE PkgConfig::ZORV_TEST_LIBZIP)
