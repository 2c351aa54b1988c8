#pragma once
// What every control of the system shares, whatever Qt widget it is: its id
// and label name from the template, its style bits, its text and colours.

#include <QColor>
#include <cstdint>
#include <string>
#include <string_view>

class QFont;
class QWidget;

namespace zorv {

class GuiWindow;
struct ControlTemplate;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    /// The widget of this control.
    QWidget* widget() const { return self_; }
    /// The control id (0 when made without a template).
    int controlId() const { return id_; }
    /// The label name as the template writes it.
    const std::string& name() const { return name_; }
    /// The label name in capitals, as handlers compare it.
    std::string NameSym() const;
    /// The window that holds this control, or null.
    GuiWindow* owner() const;

    uint32_t GetStyle() const { return style_; }
    uint32_t GetExStyle() const { return exStyle_; }
    /// Sets the style bits when `on` is true, clears them otherwise; returns the control.
    Control& SetStyle(uint32_t bits, bool on = true);

    /// The control's text, Windows-1252 (CR LF line breaks).
    virtual std::string TextValue() const;
    /// Sets the control's text.
    virtual void TextValue(std::string_view text);

    /// The background colour of every state (enabled, disabled).
    void Background(const QColor& colour);
    /// The text colour of every state (enabled, disabled).
    void TextColor(const QColor& colour);
    /// Disables the control.
    void Disable();
    /// Enables the control.
    void Enable();

    /// Gives the control its id, name, styles, place, font, text and tip from a template.
    void bind(const ControlTemplate& t, const QFont& dialogFont);

protected:
    explicit Control(QWidget* self);
    /// Brings the widget in line with the style bits.
    virtual void applyStyle();
    /// Whether the template's border bits ask for a frame.
    bool hasBorder() const;

private:
    QWidget* self_;
    int id_ = 0;
    std::string name_;
    uint32_t style_ = 0;
    uint32_t exStyle_ = 0;
};

/// A control event: which control a click or selection change came from.
class ControlEvent {
public:
    explicit ControlEvent(Control& c) : control_(&c) {}
    /// The control the event came from.
    Control& control() const { return *control_; }
    /// The control's label name in capitals.
    std::string NameSym() const { return control_->NameSym(); }
    int ControlID() const { return control_->controlId(); }

private:
    Control* control_;
};

}  // namespace zorv
