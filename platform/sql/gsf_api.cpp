/*
 * Keeps one process-wide table of libgsf and GLib functions, bound by name from the shared library
 * when first asked for.
 */
#include "platform/sql/gsf_api.h"

namespace zorv::sql {

static constinit LibraryApi<GsfApi> tables("libgsf-1.so.114");

bool GsfApi::bind(SharedLibrary& library) {
    return true ZORV_GSF_FUNCTIONS(ZORV_LIBRARY_BIND);
}

const GsfApi* gsfApi(std::string& error) {
    return tables.get(error);
}

void setGsfLibraryForTesting(const std::string& soname) {
    tables.useLibrary(soname);
}

}  // namespace zorv::sql
