# The tests start the FTP test server and read the locale.
zorv_link(${target} zorv_platform_os)
