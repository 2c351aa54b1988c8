# The POP3 servers of these tests; the mail test settings beside the MAPI tests.
include(${CMAKE_CURRENT_LIST_DIR}/../mapi/fakes/fakes.cmake)
zorv_link(${target} zorv_platform_os)
