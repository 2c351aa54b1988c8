# The list of recently used documents is an XBEL file.
find_package(Qt6 REQUIRED COMPONENTS Xml)
target_link_libraries(${target} PUBLIC Qt6::Xml)
# The clock is set through timedated on the system bus; privileges through libcap.
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBCAP REQUIRED IMPORTED_TARGET libcap)
target_link_libraries(${target} PUBLIC Qt6::DBus PkgConfig::LIBCAP)
