#pragma once
// GMime is opened on first use; its functions are a MimeApi (mime_api.h).

#include <string>

namespace zorv::mime {

struct MimeApi;

/// GMime's functions, loaded and started (g_mime_init) once, from any thread;
/// nullptr with the reason in `error` when the library cannot be had.
const MimeApi* mimeApi(std::string& error);

/// The last table a mimeApi() gave; for code that only runs after one did.
const MimeApi& loadedMimeApi();

/// Tests: the library opened instead of GMime from now on; empty for GMime
/// itself.  Tables handed out before stay valid.
void setMimeLibraryForTests(const std::string& soname);

}  // namespace zorv::mime
