# FTP (and later HTTP) through libcurl.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::CURL)
    pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
target_link_libraries(${target} PUBLIC PkgConfig::CURL)
# [Http] and [Ftp] CaFile join OpenSSL's certificate store of libcurl.
find_package(OpenSSL REQUIRED)
target_link_libraries(${target} PRIVATE OpenSSL::SSL)
