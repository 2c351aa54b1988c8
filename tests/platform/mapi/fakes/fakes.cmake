# The fake Simple MAPI providers and the paths the mail tests need.
if(NOT TARGET fake_mapi_full)
    foreach(variant full partial)
        add_library(fake_mapi_${variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_provider.cpp)
        target_include_directories(fake_mapi_${variant} PRIVATE ${PROJECT_SOURCE_DIR})
        target_link_options(fake_mapi_${variant} PRIVATE -Wl,-Bsymbolic)
    endforeach()
    target_compile_definitions(fake_mapi_partial PRIVATE FAKE_WITHOUT_DETAILS)
endif()
add_dependencies(${target} fake_mapi_full fake_mapi_partial zorv_mapi)
target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_definitions(${target} PRIVATE
    FAKE_MAPI_FULL="$<TARGET_FILE:fake_mapi_full>"
    FAKE_MAPI_PARTIAL="$<TARGET_FILE:fake_mapi_partial>"
    ZORV_MAPI_PROVIDER="$<TARGET_FILE:zorv_mapi>"
    MAIL_TEST_SUPPORT="${CMAKE_CURRENT_LIST_DIR}/..")
