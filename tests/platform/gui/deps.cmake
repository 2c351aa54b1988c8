target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/templates.qrc
                                 # the library's own templates, which some tests build
                                 ${PROJECT_SOURCE_DIR}/resources/zorv.qrc ${PROJECT_SOURCE_DIR}/resources/box.qrc
                                 ${PROJECT_SOURCE_DIR}/resources/grovik.qrc)
