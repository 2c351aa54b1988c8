include(${CMAKE_CURRENT_LIST_DIR}/../platform/mapi/fakes/fakes.cmake)
