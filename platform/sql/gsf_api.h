#pragma once
// libgsf, the compound-file reader under the workbooks, opened on the first
// workbook read instead of being linked: most runs never open a workbook.
// Its headers still give the types and constants.

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <string>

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
    /// Empty when the library and every function were found; else the reason.
    std::string error;
#define ZORV_GSF_MEMBER(name) decltype(&::name) name = nullptr;
    ZORV_GSF_FUNCTIONS(ZORV_GSF_MEMBER)
#undef ZORV_GSF_MEMBER
};

/// The table, filled on the first call (from any thread) and kept.
const GsfApi& gsfApi();

/// For tests: the tables from now on come from `soname`; empty for the
/// system's library.
void setGsfLibraryForTesting(const std::string& soname);

}  // namespace zorv::sql
