#pragma once
// The dialog templates compiled into the library (resources/dialogs/*.json),
// looked up by name without regard to case.

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/dialog_template.h"

namespace zorv {

class TemplateLibrary {
public:
    /// The template of this name (case ignored), or null when there is none.
    static const DialogTemplate* find(std::string_view name);
    /// The names of all templates, as written, sorted.
    static std::vector<std::string> names();
    /// One line per template file that could not be read (file and reason).
    static std::vector<std::string> errors();
};

}  // namespace zorv
