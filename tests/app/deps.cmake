# The program's own sources, the viewer's fixture helpers and the built program.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/app.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/viewer/viewer_fixtures.cpp)
zorv_link(${target} zorv_lib_viewer)
target_compile_definitions(${target} PRIVATE GROVIK_PROGRAM="$<TARGET_FILE:Grovik>"
    ZORV_LIBRARY="$<TARGET_FILE:ZORV_ALG>" ZORV_LIBRARY_SONAME="$<TARGET_SONAME_FILE_NAME:ZORV_ALG>"
    MDB_READER="$<TARGET_FILE:zorv_mdb_reader>")
add_dependencies(${target} Grovik)
