# The POP3 and SMTP tests share the mail test settings and servers of the MAPI tests.
include(${CMAKE_CURRENT_LIST_DIR}/../mapi/fakes/fakes.cmake)
zorv_link(${target} zorv_platform_os zorv_platform_mapi)
