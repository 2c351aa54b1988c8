#pragma once
// The mailboxes of an address header of a received mail, with their names.

#include <string>
#include <string_view>
#include <vector>

namespace zorv {

struct MimeMailbox {
    std::string name;  ///< decoded, without quotes; "" when the mail gives none
    std::string address;
};

/// The mailboxes of header `field` ("To", "Cc", ...) in a mail or its header
/// (members of groups included), in Windows-1252; empty when there is none.
std::vector<MimeMailbox> mimeMailboxes(std::string_view mail, std::string_view field);

}  // namespace zorv
