/*
 * Builds a zip engine error from its message number, with the text looked up and filled in at
 * construction, so later readers need no string table.
 */
#include "lib/zip/kiv_zip_file_error.h"

#include "lib/zip/kiv_format.h"
#include "lib/zip/kiv_string_table.h"
#include "platform/runtime/activation.h"

namespace zorv {

KivZipFileError::KivZipFileError(ObjectPtr raiser, int32_t number, const Value& argument,
                                 std::string routine)
    : KivError({}, routine.empty() ? ProcName(0) : std::move(routine), std::move(raiser)),
      resident_(number) {
    display_ = argument.isLogic() ? argument.asLogic() : true;
    std::string text = KivLoadStr(number);
    if (text.empty())
        text = "KivZipFileError: Unknown Error category. (" + std::to_string(number) + ")";
    else if (argument.isNumber() || argument.isString())
        text = KivFormatCString(text, Array{argument});
    description_ = std::move(text);
}

// Throwing from here keeps the full type, so a handler for KivZipFileError still matches when the
// call comes through the base class.
void KivZipFileError::throwSelf() const {
    throw *this;
}

}  // namespace zorv
