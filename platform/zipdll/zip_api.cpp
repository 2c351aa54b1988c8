/*
 * Keeps the one table of libzip functions: LibraryApi fills it through bind(), and zipApi()
 * returns it or an error.
 */
#include "platform/zipdll/zip_api.h"

namespace zorv::zipdll {

static constinit LibraryApi<ZipApi> tables("libzip.so.4");

bool ZipApi::bind(SharedLibrary& library) {
    return true ZORV_ZIP_FUNCTIONS(ZORV_LIBRARY_BIND);
}

const ZipApi* zipApi(std::string& error) {
    return tables.get(error);
}

void setZipLibraryForTesting(const std::string& soname) {
    tables.useLibrary(soname);
}

}  // namespace zorv::zipdll
