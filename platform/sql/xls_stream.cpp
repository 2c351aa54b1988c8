#include "platform/sql/xls_stream.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <strings.h>

#include <memory>

namespace zorv::sql {

namespace {

struct ObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
using InputPtr = std::unique_ptr<GsfInput, ObjectUnref>;
using InfilePtr = std::unique_ptr<GsfInfile, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The container library logs its own complaints about a damaged file; the
// caller reports the damage instead.
void quietLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

std::string reasonOf(GError* raw, const char* fallback) {
    ErrorPtr e(raw);
    return e && e->message ? e->message : fallback;
}

}  // namespace

bool readWorkbookStream(const std::string& path, std::string& stream, std::string& error) {
    static const guint quiet = g_log_set_handler(
        "libgsf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), quietLog,
        nullptr);
    (void)quiet;
    GError* raw = nullptr;
    InputPtr file(gsf_input_stdio_new(path.c_str(), &raw));
    if (!file) {
        error = reasonOf(raw, "the file cannot be read");
        return false;
    }
    const gsf_off_t fileSize = gsf_input_size(file.get());
    InfilePtr ole(gsf_infile_msole_new(file.get(), &raw));
    if (!ole) {
        error = "not a compound file: " + reasonOf(raw, "unknown layout");
        return false;
    }
    // Stream names compare without regard to case in a compound file.
    InputPtr book;
    for (const char* wanted : {"Workbook", "Book"}) {
        const int n = gsf_infile_num_children(ole.get());
        for (int i = 0; i < n && !book; ++i) {
            const char* name = gsf_infile_name_by_index(ole.get(), i);
            if (name && strcasecmp(name, wanted) == 0)
                book.reset(gsf_infile_child_by_index(ole.get(), i));
        }
        if (book) break;
    }
    if (!book) {
        error = "no workbook stream in the compound file";
        return false;
    }
    const gsf_off_t size = gsf_input_size(book.get());
    if (size < 0 || size > fileSize) {
        error = "the workbook stream is larger than the file";
        return false;
    }
    stream.resize(static_cast<size_t>(size));
    if (size > 0 && !gsf_input_read(book.get(), static_cast<size_t>(size),
                                    reinterpret_cast<guint8*>(stream.data()))) {
        error = "the workbook stream cannot be read whole";
        return false;
    }
    return true;
}

}  // namespace zorv::sql
