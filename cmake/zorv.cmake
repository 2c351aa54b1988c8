# Helpers shared by the folders of the build.
#
# Every folder of lib/ and platform/ is one target, made by zorv_subsystem()
# in the folder's CMakeLists.txt.  A target sees the headers of its own folder
# and of the targets it links, nothing else: its include directory holds one
# link to its own folder.  An include against the direction of the links
# therefore fails to compile.

set(ZORV_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# Makes `dir` an include directory that shows the source folders `folders`
# (paths below the project root) under their own names, and nothing else.
function(zorv_include_farm dir)
    foreach(folder IN LISTS ARGN)
        get_filename_component(parent ${dir}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endforeach()
endfunction()

# zorv_subsystem([PUBLIC_API] SOURCES <files> [LINKS <targets>] [PRIVATE_LINKS <targets>])
#
# PUBLIC_API: the folder's names are what the family's programs call, so the
# library exports them all; the other folders export only what is marked
# ZORV_ALG_EXPORT.
# The target of the calling folder, named after it (lib/general: zorv_lib_general).
# LINKS are the subsystems and packages its headers use, PRIVATE_LINKS those
# only its sources use.  The objects go into libZORV_ALG.so; programs and
# tests that need them without the library use zorv_link().
function(zorv_subsystem)
    cmake_parse_arguments(arg "PUBLIC_API" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name "zorv_${folder}")
    add_library(${name} OBJECT ${arg_SOURCES})
    zorv_include_farm(${ZORV_INCLUDE_ROOT}/${name} ${folder})
    target_include_directories(${name} PUBLIC ${ZORV_INCLUDE_ROOT}/${name} ${ZORV_INCLUDE_ROOT}/export)
    target_link_libraries(${name} PUBLIC ${arg_LINKS} PRIVATE ${arg_PRIVATE_LINKS})
    if(arg_PUBLIC_API)
        set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN ON)
    else()
        set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
    set_property(TARGET ${name} PROPERTY ZORV_LINKS ${arg_LINKS} ${arg_PRIVATE_LINKS})
    set_property(GLOBAL APPEND PROPERTY ZORV_SUBSYSTEMS ${name})
    if(arg_PUBLIC_API)
        set_property(GLOBAL APPEND PROPERTY ZORV_PUBLIC_FOLDERS ${folder})
    endif()
endfunction()

# The subsystems `targets` with every subsystem they link, lowest first.
function(zorv_closure out)
    set(result "")
    foreach(t IN LISTS ARGN)
        if(NOT TARGET ${t} OR t IN_LIST result)
            continue()
        endif()
        get_property(is_subsystem TARGET ${t} PROPERTY ZORV_LINKS SET)
        if(NOT is_subsystem)
            continue()
        endif()
        get_property(links TARGET ${t} PROPERTY ZORV_LINKS)
        zorv_closure(below ${links})
        foreach(b IN LISTS below)
            if(NOT b IN_LIST result)
                list(APPEND result ${b})
            endif()
        endforeach()
        list(APPEND result ${t})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links the objects of the subsystems `targets` and of every subsystem below
# them into `target` (a program, a test or a module) instead of the library.
function(zorv_link target)
    zorv_closure(all ${ARGN})
    target_link_libraries(${target} PRIVATE ${all})
endfunction()
