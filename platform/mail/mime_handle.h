#pragma once
// Owning handles for what GMime and GLib hand out.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mail/mime_api.h"

namespace zorv::mime {

struct ObjectUnref {
    void operator()(gpointer object) const { loadedMimeApi().g_object_unref(object); }
};
struct GFree {
    void operator()(gpointer memory) const { loadedMimeApi().g_free(memory); }
};
struct OptionsFree {
    void operator()(GMimeParserOptions* options) const {
        loadedMimeApi().g_mime_parser_options_free(options);
    }
};

/// A GObject reference of our own (given back with g_object_unref).
template <typename T>
using Handle = std::unique_ptr<T, ObjectUnref>;
/// Memory of GLib's allocator (given back with g_free).
template <typename T>
using Owned = std::unique_ptr<T, GFree>;

/// Parser options that read what real mail holds: loose RFC rules and
/// UTF-8, then Windows-1252 for undeclared 8-bit header text.
std::unique_ptr<GMimeParserOptions, OptionsFree> parserOptions(const MimeApi& g);

/// The message in `raw` (null when GMime cannot make one of it).  The text is
/// copied, so `raw` need not outlive the message.
Handle<GMimeMessage> parseMessage(const MimeApi& g, std::string_view raw,
                                  GMimeParserOptions* options);

/// A UTF-8 text of GMime as Windows-1252 ("" for null).
std::string ansi(const char* utf8);

/// The mailboxes of an address list, members of groups included, in order.
std::vector<InternetAddressMailbox*> mailboxes(const MimeApi& g, InternetAddressList* list);

}  // namespace zorv::mime
