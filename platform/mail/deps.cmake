# Received mail is taken apart with GMime, opened on first use like libcurl
# (SMTP) and OpenSSL (POP3) through zorv_platform_net: only GMime's headers here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMIME REQUIRED gmime-3.0)
target_include_directories(${target} SYSTEM PUBLIC ${GMIME_INCLUDE_DIRS})
target_compile_options(${target} PUBLIC ${GMIME_CFLAGS_OTHER})
