# SMTP through libcurl; the bridge loads its provider with dlopen.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(${target} PUBLIC PkgConfig::CURL ${CMAKE_DL_LIBS})

# The mail provider is a loadable module of its own (the bridge opens it by
# its absolute path), so its sources stay out of the platform library.
file(GLOB _zorv_provider_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/provider/*.cpp)
get_target_property(_zorv_sources ${target} SOURCES)
list(REMOVE_ITEM _zorv_sources ${_zorv_provider_sources})
set_property(TARGET ${target} PROPERTY SOURCES ${_zorv_sources})
add_library(zorv_mapi MODULE ${_zorv_provider_sources})
target_link_libraries(zorv_mapi PRIVATE ZORV_ALG)
target_link_options(zorv_mapi PRIVATE -Wl,-Bsymbolic)

# POP3 over TLS with OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(${target} PUBLIC OpenSSL::SSL OpenSSL::Crypto)
# Received mail is taken apart with GMime.
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
target_link_libraries(${target} PUBLIC PkgConfig::GMIME)
