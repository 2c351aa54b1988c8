# The bridge loads its provider with dlopen.
target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
