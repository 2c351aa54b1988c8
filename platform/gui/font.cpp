/*
 * Gets its font through mappedFont, as windows built from templates do.
 */
#include "platform/gui/font.h"

#include "platform/gui/dialog_units.h"

namespace zorv {

Font::Font(std::string_view faceName, int pointSize)
    : font_(mappedFont(FontSpec{std::string(faceName), pointSize, false})) {}

}  // namespace zorv
