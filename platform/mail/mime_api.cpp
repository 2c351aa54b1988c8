/*
 * Holds the process-wide table of GMime functions and opens the library behind it on request.
 */
#include "platform/mail/mime_api.h"

namespace zorv::mime {
static constinit LibraryApi<MimeApi> tables("libgmime-3.0.so.0");

bool MimeApi::bind(SharedLibrary& library) {
    // The macro list continues this expression, so members and binding share one list.
    return true ZORV_MIME_FUNCTIONS(ZORV_LIBRARY_BIND);
}

std::string MimeApi::start() {
    g_mime_init();
    return {};
}

const MimeApi* mimeApi(std::string& error) {
    return tables.get(error);
}

const MimeApi& loadedMimeApi() {
    return tables.loaded();
}

void setMimeLibraryForTests(const std::string& soname) {
    tables.useLibrary(soname);
}

}  // namespace zorv::mime
