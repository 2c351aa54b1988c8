# SMTP through libcurl; the bridge loads its provider with dlopen.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(${target} PUBLIC PkgConfig::CURL ${CMAKE_DL_LIBS})
