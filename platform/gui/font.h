#pragma once
// A font for drawing texts.

#include <QFont>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

class Font : public Object {
public:
    /// The font of this face (Windows names mapped to the fonts shipped) and point size.
    Font(std::string_view faceName, int pointSize);
    explicit Font(const QFont& font) : font_(font) {}
    std::string className() const override { return "FONT"; }
    /// The same font in Qt's terms.
    const QFont& toQFont() const { return font_; }

private:
    QFont font_;
};

}  // namespace zorv
