#pragma once
// Wrapping a plain text at word boundaries to a width in pixels.

#include <QFont>
#include <QString>

namespace zorv {

/// The text with line breaks put in so that no line is wider than `width`
/// pixels in `font` (a single word wider than that keeps a line of its own).
QString wrapText(const QString& text, const QFont& font, int width);

}  // namespace zorv
