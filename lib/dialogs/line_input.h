#pragma once
// The one-line input: a small modal dialog with an edit field and "OK".

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui/dialog_window.h"
#include "platform/runtime/value.h"

class QValidator;

namespace zorv {

class SingleLineEdit;

class frmLeesRegel : public DialogWindow {
    Q_OBJECT
public:
    /// A modal one-line input on `owner`.
    explicit frmLeesRegel(WindowPtr owner = {});

    /// Reads the mode words "Origin(x,y)", "Br(n)", "TextLim(n)", "Picture(p)"
    /// and "PassWord" into the dialog's place and variables.
    void ZetMode(std::string_view cMode);
    /// Applies width, limit, picture, password and start text to the field.
    void ZetInhoud();
    Q_INVOKABLE void pbOK();

    /// The line: the start text before, the typed text after "OK".
    std::string cRegelInhoud;
    /// The field's width in pixels (0: as the template has it).
    uint32_t dwBreedte = 0;
    /// The most characters that can be typed (0: as the template has it).
    uint32_t dwTextLimit = 0;
    /// The input mask ("9" a digit, ...); empty: none.
    std::string cPicture;
    /// Typed characters show as "*".
    bool lPassWord = false;

    /// Whether the dialog ended through "OK".
    bool accepted() const { return accepted_; }
    SingleLineEdit* field() const { return field_; }

private:
    SingleLineEdit* field_ = nullptr;
    bool accepted_ = false;
};

/// Asks for one line; returns the typed line, or the start text (empty when
/// blank) when the dialog was closed without "OK".
std::string LeesRegel(std::string_view cTitel, std::string_view cRegelStart = {}, std::string_view cMode = {},
                      const Value& oOwner = {});

/// A validator that lets through only what fits the picture ("9" a digit,
/// "#" a digit, blank or sign, "A" a letter, "N" a letter or digit, "X" and
/// "!" anything ("!" in capitals), "L" or "Y" one of Y, N, T, F; any other
/// character stands for itself).
QValidator* pictureValidator(std::string_view picture, QObject* parent);

}  // namespace zorv
