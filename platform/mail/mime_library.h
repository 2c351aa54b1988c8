#pragma once
// GMime is opened on first use; its functions are a MimeApi (mime_api.h).

#include <string>

namespace zorv::mime {

struct MimeApi;

/// GMime's functions, loaded and started (g_mime_init) once, from any thread;
/// nullptr with the reason in `error` when the library cannot be had.
const MimeApi* mimeApi(std::string& error);

/// The table after a successful mimeApi(); for code that only runs then.
const MimeApi& loadedMimeApi();

/// Tests: the library opened instead of GMime; false when it came too late
/// (the library was opened already).  Call before the first mimeApi().
bool setMimeLibraryForTests(const char* soname);

}  // namespace zorv::mime
