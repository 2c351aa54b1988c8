include(${CMAKE_CURRENT_LIST_DIR}/fakes/fakes.cmake)
# The provider test reads the library's diagnostic log to see that no secret goes into it.
zorv_link(${target} zorv_platform_os zorv_lib_general)
