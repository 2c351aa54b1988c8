include(${CMAKE_CURRENT_LIST_DIR}/../platform/mapi/fakes/fakes.cmake)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../platform/mail)
