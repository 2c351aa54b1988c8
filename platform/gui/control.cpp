/*
 * Holds what the controls share: identity, style bits and access to their Qt widget through self_.
 * bind() fills a control from its dialog template and then calls the virtual applyStyle and
 * TextValue, where concrete classes add their own handling. Later style changes go through
 * SetStyle, which runs applyStyle again.
 */
#include "platform/gui/control.h"

#include <QPalette>
#include <QWidget>

#include "platform/gui/dialog_template.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/gui_window.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {

Control::Control(QWidget* self) : self_(self) {}

Control::~Control() = default;

std::string Control::NameSym() const {
    return Upper(name_);
}

GuiWindow* Control::owner() const {
    // Searches upward at each call, past any containers in between, so a control moved to another
    // parent finds its new window.
    for (QWidget* p = self_->parentWidget(); p; p = p->parentWidget())
        if (auto* w = dynamic_cast<GuiWindow*>(p)) return w;
    return nullptr;
}

Control& Control::SetStyle(uint32_t bits, bool on) {
    // The base applyStyle acts on WS_TABSTOP but not on WS_VISIBLE or WS_DISABLED, which bind()
    // applies itself.
    style_ = on ? (style_ | bits) : (style_ & ~bits);
    applyStyle();
    return *this;
}

std::string Control::TextValue() const {
    return {};
}

void Control::TextValue(std::string_view) {}

void Control::Background(const QColor& colour) {
    QPalette p = self_->palette();
    // Widget kinds paint their background from different palette roles, so all three get the
    // colour.
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) p.setColor(role, colour);
    self_->setPalette(p);
    self_->setAutoFillBackground(true);
}

void Control::TextColor(const QColor& colour) {
    QPalette p = self_->palette();
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, colour);
    self_->setPalette(p);
}

void Control::Disable() {
    self_->setEnabled(false);
}

void Control::Enable() {
    self_->setEnabled(true);
}

void Control::bind(const ControlTemplate& t, const QFont& dialogFont) {
    id_ = t.id;
    name_ = t.name;
    style_ = t.style;
    exStyle_ = t.exStyle;
    self_->setObjectName(pathToQString(t.name));
    self_->setFont(t.font ? mappedFont(*t.font) : dialogFont);
    self_->setGeometry(dluToPixels(t.x, t.y, t.cx, t.cy));
    if (!t.tip.empty()) self_->setToolTip(pathToWidgetText(t.tip));
    // The order matters: ComboBox::applyStyle compares the height set above with a size hint that
    // depends on the font, and it decides whether the box is editable, which TextValue needs to
    // know before it takes text outside the list.
    applyStyle();
    TextValue(t.text);
    self_->setVisible((style_ & WS_VISIBLE) != 0);
    self_->setEnabled((style_ & WS_DISABLED) == 0);
}

void Control::applyStyle() {
    // Without WS_TABSTOP the widget still takes focus by a click, but Tab passes over it.
    self_->setFocusPolicy((style_ & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

bool Control::hasBorder() const {
    return (style_ & WS_BORDER) || (exStyle_ & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
}

}  // namespace zorv
