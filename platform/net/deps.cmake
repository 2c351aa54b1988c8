# Only the headers of libcurl and OpenSSL: their libraries are opened on first
# use, so a program that never connects does not load them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED libcurl)
pkg_check_modules(OPENSSL REQUIRED openssl)
target_include_directories(${target} SYSTEM PUBLIC ${CURL_INCLUDE_DIRS} ${OPENSSL_INCLUDE_DIRS})
target_compile_options(${target} PUBLIC ${CURL_CFLAGS_OTHER} ${OPENSSL_CFLAGS_OTHER})
