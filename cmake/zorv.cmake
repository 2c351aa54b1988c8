# Helpers shared by the folders of the build.

# Every folder below `dir` may hold a deps.cmake that adds the packages its
# sources need to `target`; include them all so new folders need no edit here.
function(zorv_include_deps target dir)
    file(GLOB_RECURSE frags CONFIGURE_DEPENDS "${dir}/*/deps.cmake")
    foreach(frag IN LISTS frags)
        include(${frag})
    endforeach()
endfunction()
