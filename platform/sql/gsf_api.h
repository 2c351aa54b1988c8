#pragma once
// libgsf, the compound-file reader under the workbooks, opened on the first
// workbook read instead of being linked: most runs never open a workbook.
// Its headers still give the types and constants.

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <string>

#include "platform/runtime/library_api.h"

// The functions taken from the library (with the GLib calls of its objects).
#define ZORV_GSF_FUNCTIONS(X)    \
    X(gsf_input_stdio_new)       \
    X(gsf_input_size)            \
    X(gsf_input_read)            \
    X(gsf_infile_msole_new)      \
    X(gsf_infile_num_children)   \
    X(gsf_infile_name_by_index)  \
    X(gsf_infile_child_by_index) \
    X(g_object_unref)            \
    X(g_error_free)              \
    X(g_log_set_handler)

namespace zorv::sql {

/// The library's functions under their own names.
struct GsfApi {
    ZORV_GSF_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    bool bind(SharedLibrary& library);
};

/// The table, filled on the first call (from any thread) and kept; nullptr
/// with the reason in `error` when the library cannot be had.
const GsfApi* gsfApi(std::string& error);

/// For tests: the tables from now on come from `soname`; empty for the
/// system's library.
void setGsfLibraryForTesting(const std::string& soname);

}  // namespace zorv::sql
