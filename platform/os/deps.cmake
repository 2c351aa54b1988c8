# The list of recently used documents is an XBEL file.
find_package(Qt6 REQUIRED COMPONENTS Xml)
target_link_libraries(${target} PUBLIC Qt6::Xml)
