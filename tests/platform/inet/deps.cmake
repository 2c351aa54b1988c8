# The FTP test server is started as a process.
zorv_link(${target} zorv_platform_os)
