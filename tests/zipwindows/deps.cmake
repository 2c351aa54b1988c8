# The updater program, run as a process by the update dialog's tests.
if(TARGET ZORV_UPDATE)
    add_dependencies(${target} ZORV_UPDATE)
    target_compile_definitions(${target} PRIVATE ZORV_UPDATE_EXE="$<TARGET_FILE:ZORV_UPDATE>")
endif()
