# Developer tools; not part of the delivered program or library.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/screenshots ${CMAKE_BINARY_DIR}/tools/screenshots)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/demo ${CMAKE_BINARY_DIR}/tools/demo)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/zorv_update ${CMAKE_BINARY_DIR}/tools/zorv_update)
