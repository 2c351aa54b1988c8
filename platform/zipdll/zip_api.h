#pragma once
// libzip, the reader under the unzip calls, opened on the first unzip call
// instead of being linked: most runs never read an archive.
// Its headers still give the types and constants.

#include <zip.h>

#include <string>

#include "platform/runtime/library_api.h"

// The functions taken from the library.
#define ZORV_ZIP_FUNCTIONS(X)     \
    X(zip_discard)                \
    X(zip_fclose)                 \
    X(zip_fopen_index)            \
    X(zip_fread)                  \
    X(zip_get_error)              \
    X(zip_file_get_error)         \
    X(zip_error_code_zip)         \
    X(zip_error_clear)            \
    X(zip_error_init)             \
    X(zip_error_fini)             \
    X(zip_error_strerror)         \
    X(zip_strerror)               \
    X(zip_file_strerror)          \
    X(zip_source_function_create) \
    X(zip_source_free)            \
    X(zip_open_from_source)       \
    X(zip_set_default_password)   \
    X(zip_get_num_entries)

namespace zorv::zipdll {

/// The library's functions under their own names.
struct ZipApi {
    ZORV_ZIP_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    bool bind(SharedLibrary& library);
};

/// The table, filled on the first call (from any thread) and kept; nullptr
/// with the reason in `error` when the library cannot be had.
const ZipApi* zipApi(std::string& error);

/// For tests: the tables from now on come from `soname`; empty for the
/// system's library.
void setZipLibraryForTesting(const std::string& soname);

}  // namespace zorv::zipdll
