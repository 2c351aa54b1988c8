target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/templates.qrc)
