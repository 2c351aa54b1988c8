#pragma once
// A group box: a frame with a title around other controls.  It lies under the
// controls it frames and takes no mouse input of its own.

#include <QGroupBox>

#include "platform/gui/control.h"

namespace zorv {

class GroupBox : public QGroupBox, public Control {
public:
    explicit GroupBox(QWidget* parent = nullptr);
    std::string TextValue() const override;
    void TextValue(std::string_view text) override;

protected:
    void applyStyle() override;
};

}  // namespace zorv
