#pragma once
// Measuring a text in a font and a brush of a system colour.  The drawing
// methods themselves belong to every data window (platform/gui/data_window.h).

#include <QWidget>
#include <optional>
#include <string_view>

#include "platform/gui/brush.h"
#include "platform/gui/dimension.h"
#include "platform/gui/font.h"

namespace zorv {

/// The size of the text as the window measures it while its font is `font`
/// (its own when absent); the window keeps its own font.
Dimension SizeTextFont(QWidget& oWindow, std::string_view cText,
                       const std::optional<Font>& oFont = std::nullopt);

/// A new brush of the system colour with this index.
Brush GetSysBrush(int nIndex);

}  // namespace zorv
