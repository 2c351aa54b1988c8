#pragma once
// The one routine that asks the user a question or a choice.

#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// With an option word ("JANEE", "NEEJA", "JANEEANN", "NEEJAANN") a yes/no
/// box: "JA", "NEE", "ANN" or "" when the box could not be shown.  With an
/// array of options the choice list (the item number chosen, 0 on cancel), or
/// the two-pane choice when `uStart` is a text that begins with "|" or
/// Chr(179) (the selection text, "" on cancel).  Anything else: "".
Value LeesKeuze(std::string_view cTitel, std::string_view cToelichting, const Value& uKeuzeOpties,
                const Value& uStart = Value(""), const Value& oOwner = {});

}  // namespace zorv
