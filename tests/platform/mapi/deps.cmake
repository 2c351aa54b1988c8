include(${CMAKE_CURRENT_LIST_DIR}/fakes/fakes.cmake)
zorv_link(${target} zorv_platform_os)
