# The tests start the FTP test server and read the locale.
zorv_link(${target} zorv_platform_os)
# The POP3 window's tests use the real POP3 server, the mail settings and the
# fake Simple MAPI provider of the mail tests.
include(${CMAKE_CURRENT_LIST_DIR}/../platform/mapi/fakes/fakes.cmake)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../platform/mail)
zorv_link(${target} zorv_lib_mail zorv_platform_mail zorv_platform_mapi)
