/*
 * Names the GMime, GObject and GLib functions the mail code calls and turns those names into a
 * table of members. The list is a macro that takes another macro: MimeApi expands it to declare
 * its members, and bind() expands the same list over the opened library. Code gets the table from
 * mimeApi() and calls through it, as in g.g_mime_part_get_content(part). A function that is not in
 * the list is no member, so calling it through the table does not compile.
 */
#pragma once
// GMime (with the GObject and GLib functions its objects need), opened on
// first use: the functions that take received mail apart.  The types come
// from GMime's headers; their type-check macros are calls, so isA() and the
// *_get_type members stand in for them.

#include <gmime/gmime.h>

#include <string>

#include "platform/mail/mime_library.h"
#include "platform/runtime/library_api.h"

// The functions taken from the library, with the GObject and GLib calls of
// its objects as GMime loads them; the *_get_type ones are for isA().
#define ZORV_MIME_FUNCTIONS(X)                                  \
    X(g_mime_init)                                              \
    X(g_mime_parser_options_new)                                \
    X(g_mime_parser_options_free)                               \
    X(g_mime_parser_options_set_address_compliance_mode)        \
    X(g_mime_parser_options_set_parameter_compliance_mode)      \
    X(g_mime_parser_options_set_rfc2047_compliance_mode)        \
    X(g_mime_parser_options_set_allow_addresses_without_domain) \
    X(g_mime_parser_options_set_fallback_charsets)              \
    X(g_mime_parser_new_with_stream)                            \
    X(g_mime_parser_set_format)                                 \
    X(g_mime_parser_set_persist_stream)                         \
    X(g_mime_parser_construct_message)                          \
    X(g_mime_stream_mem_new)                                    \
    X(g_mime_stream_mem_new_with_buffer)                        \
    X(g_mime_stream_mem_get_byte_array)                         \
    X(g_mime_iconv_open)                                        \
    X(g_mime_iconv_close)                                       \
    X(g_mime_iconv_strndup)                                     \
    X(g_mime_part_get_content)                                  \
    X(g_mime_part_get_filename)                                 \
    X(g_mime_data_wrapper_write_to_stream)                      \
    X(g_mime_object_get_content_type)                           \
    X(g_mime_object_get_content_type_parameter)                 \
    X(g_mime_object_get_content_disposition_parameter)          \
    X(g_mime_object_get_disposition)                            \
    X(g_mime_object_get_header)                                 \
    X(g_mime_object_get_header_list)                            \
    X(g_mime_object_write_to_stream)                            \
    X(g_mime_content_type_is_type)                              \
    X(g_mime_header_list_get_header)                            \
    X(g_mime_header_get_raw_value)                              \
    X(g_mime_multipart_get_count)                               \
    X(g_mime_multipart_get_part)                                \
    X(g_mime_message_part_get_message)                          \
    X(g_mime_message_get_subject)                               \
    X(g_mime_message_get_from)                                  \
    X(g_mime_message_get_to)                                    \
    X(g_mime_message_get_cc)                                    \
    X(g_mime_message_get_bcc)                                   \
    X(g_mime_message_get_date)                                  \
    X(g_mime_message_get_mime_part)                             \
    X(internet_address_list_parse)                              \
    X(internet_address_list_length)                             \
    X(internet_address_list_get_address)                        \
    X(internet_address_group_get_members)                       \
    X(internet_address_get_name)                                \
    X(internet_address_mailbox_get_addr)                        \
    X(g_mime_part_get_type)                                     \
    X(g_mime_multipart_get_type)                                \
    X(g_mime_message_part_get_type)                             \
    X(internet_address_mailbox_get_type)                        \
    X(internet_address_group_get_type)                          \
    X(g_type_check_instance_is_a)                               \
    X(g_object_unref)                                           \
    X(g_free)                                                   \
    X(g_utf8_validate)                                          \
    X(g_ascii_strcasecmp)                                       \
    X(g_date_time_get_year)                                     \
    X(g_date_time_get_month)                                    \
    X(g_date_time_get_day_of_month)                             \
    X(g_date_time_get_hour)                                     \
    X(g_date_time_get_minute)                                   \
    X(g_date_time_get_second)

namespace zorv::mime {

// bind() has to come before start(), because start() already calls through the g_mime_init member.
// Inside the member functions a plain name such as g_mime_init means the member, not the function
// declared in GMime's header. The *_get_type members are functions that return a GType, so they
// are called when handed to isA(), as in g.isA(object, g.g_mime_part_get_type()).
struct MimeApi {
    // Every name in the list is expanded here, so a new function needs one new X(...) line above
    // and no separate declaration. Each line of the list but the last ends in a backslash; without
    // it the macro would stop there.
    ZORV_MIME_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    bool bind(SharedLibrary& library);
    /// g_mime_init.
    std::string start();

    /// Whether `object` (may be null) is of GObject type `type` or one derived from it.
    bool isA(const void* object, GType type) const {
        // The null test comes first, so callers can pass on what a getter returned without
        // checking it. Derived types count as well: a signed multipart is also a GMimeMultipart,
        // which is why readParts() walks into it like any other. The cast takes away const only
        // because the GObject function is declared with a plain pointer; the check reads the
        // object's type and changes nothing.
        return object && g_type_check_instance_is_a(
                             static_cast<GTypeInstance*>(const_cast<void*>(object)), type);
    }
};

}  // namespace zorv::mime
