/*
 * Pulls the workbook stream out of an Excel file's compound container with libgsf. The library is
 * reached through the function table that gsfApi() returns, so its absence is an error text and
 * not a failure to start. readWorkbookStream() opens the file, opens the container in it, finds
 * the stream by name and copies it whole into a string, with owning pointers releasing each object
 * on every return.
 */
#include "platform/sql/xls_stream.h"

#include <strings.h>

#include <memory>

#include "platform/sql/gsf_api.h"

namespace zorv::sql {

namespace {

// The deleter carries the function to call, since it comes from the run-time table. A unique_ptr
// does not call it for null.
struct ObjectUnref {
    decltype(&::g_object_unref) unref;
    void operator()(void* object) const { unref(object); }
};
using InputPtr = std::unique_ptr<GsfInput, ObjectUnref>;
using InfilePtr = std::unique_ptr<GsfInfile, ObjectUnref>;

struct ErrorFree {
    decltype(&::g_error_free) free;
    void operator()(GError* e) const { free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The container library logs its own complaints about a damaged file; the
// caller reports the damage instead.
void quietLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Takes ownership of `raw`, which may be null; the message is copied into the result before the
// error is freed.
std::string reasonOf(const GsfApi& gsf, GError* raw, const char* fallback) {
    ErrorPtr e(raw, ErrorFree{gsf.g_error_free});
    return e && e->message ? e->message : fallback;
}

}  // namespace

std::string workbookReaderProblem() {
    std::string error;
    gsfApi(error);
    return error;
}

void setWorkbookLibraryForTesting(const std::string& soname) {
    setGsfLibraryForTesting(soname);
}

bool readWorkbookStream(const OsPath& path, std::string& stream, std::string& error) {
    const GsfApi* api = gsfApi(error);
    if (!api) return false;
    const GsfApi& gsf = *api;
    // A local static, so the handler is installed once, at the first read, however many workbooks
    // follow.
    static const guint quiet = gsf.g_log_set_handler(
        "libgsf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), quietLog,
        nullptr);
    (void)quiet;
    GError* raw = nullptr;
    InputPtr file(gsf.gsf_input_stdio_new(path.c_str(), &raw), ObjectUnref{gsf.g_object_unref});
    if (!file) {
        error = reasonOf(gsf, raw, "the file cannot be read");
        return false;
    }
    const gsf_off_t fileSize = gsf.gsf_input_size(file.get());
    InfilePtr ole(gsf.gsf_infile_msole_new(file.get(), &raw), ObjectUnref{gsf.g_object_unref});
    if (!ole) {
        error = "not a compound file: " + reasonOf(gsf, raw, "unknown layout");
        return false;
    }
    // Stream names compare without regard to case in a compound file.
    InputPtr book(nullptr, ObjectUnref{gsf.g_object_unref});
    // All children are searched for "Workbook" before "Book" is tried, so a file that holds both
    // is read from its BIFF8 stream whatever their order.
    for (const char* wanted : {"Workbook", "Book"}) {
        const int n = gsf.gsf_infile_num_children(ole.get());
        for (int i = 0; i < n && !book; ++i) {
            const char* name = gsf.gsf_infile_name_by_index(ole.get(), i);
            if (name && strcasecmp(name, wanted) == 0)
                book.reset(gsf.gsf_infile_child_by_index(ole.get(), i));
        }
        if (book) break;
    }
    if (!book) {
        error = "no workbook stream in the compound file";
        return false;
    }
    // The size comes from the file's own directory. Bounding it by the file's length keeps a
    // damaged entry from asking for a huge buffer in the resize below.
    const gsf_off_t size = gsf.gsf_input_size(book.get());
    if (size < 0 || size > fileSize) {
        error = "the workbook stream is larger than the file";
        return false;
    }
    stream.resize(static_cast<size_t>(size));
    // An empty stream skips the read and succeeds here; the loader then reports it as empty.
    if (size > 0 && !gsf.gsf_input_read(book.get(), static_cast<size_t>(size),
                                        reinterpret_cast<guint8*>(stream.data()))) {
        error = "the workbook stream cannot be read whole";
        return false;
    }
    return true;
}

}  // namespace zorv::sql
