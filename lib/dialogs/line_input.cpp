/*
 * Asks for one line of text and checks it while it is typed. LeesRegel settles the owner and the
 * start text and passes both to the UI service. In the dialog, ZetMode only parses the mode words
 * into public variables; ZetInhoud applies these to the edit field, so it has to run after ZetMode
 * and after cRegelInhoud is set. pbOK copies the field back into cRegelInhoud.
 */
#include "lib/dialogs/line_input.h"

#include <QProxyStyle>
#include <QValidator>

#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/gui/single_line_edit.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Compares the input with the picture position by position. Input shorter than the picture is
// Acceptable as well: for "99-99", "12-" passes and "123" fails, because the third character must
// be "-".
class PictureValidator : public QValidator {
public:
    PictureValidator(std::string_view picture, QObject* parent) : QValidator(parent), picture_(toQString(picture)) {}

    State validate(QString& input, int&) const override {
        if (input.size() > picture_.size()) return Invalid;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar p = picture_[i];
            const QChar c = input[i];
            bool ok = true;
            switch (p.unicode()) {
                case '9': ok = c.isDigit(); break;
                case '#': ok = c.isDigit() || c == u' ' || c == u'+' || c == u'-'; break;
                case 'A': ok = c.isLetter(); break;
                case 'N': ok = c.isLetterOrNumber(); break;
                case 'X': break;
                // Changing the input in place is how a QValidator corrects text, so a typed "a"
                // appears as "A".
                case '!': input[i] = c.toUpper(); break;
                case 'L':
                case 'Y': ok = QStringLiteral("YNTFyntf").contains(c); break;
                default: ok = c == p; break;
            }
            if (!ok) return Invalid;
        }
        return Acceptable;
    }

private:
    QString picture_;
};

// Shows typed characters of a password field as "*".
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The argument of a mode word: the text after its first occurrence up to the next ")".
std::string modeArgument(std::string_view mode, std::string_view word) {
    // Cutting on the right first matters: for "TextLim(" in "Br(120)TextLim(8)" this leaves "8)"
    // and then "8", while an earlier ")" cannot interfere.
    return LeesLinksVan(LeesRechtsVan(mode, Value(word)), Value(")"));
}

}  // namespace

QValidator* pictureValidator(std::string_view picture, QObject* parent) {
    return new PictureValidator(picture, parent);
}

frmLeesRegel::frmLeesRegel(WindowPtr owner) : DialogWindow(std::move(owner), "frmLeesRegel", true) {
    field_ = control<SingleLineEdit>(101);
    Caption("Wordt gezet in ZetInhoud()");
}

void frmLeesRegel::ZetMode(std::string_view cMode) {
    if (Contains(cMode, "Origin(")) {
        const std::string a = modeArgument(cMode, "Origin(");
        Origin(QPoint(static_cast<int>(Val(LeesLinksVan(a, Value(",")))),
                      static_cast<int>(Val(LeesRechtsVan(a, Value(","))))));
    }
    // Clamped before the cast, since converting a negative double to unsigned is undefined. The
    // resulting 0 leaves the template's width.
    if (Contains(cMode, "Br(")) dwBreedte = static_cast<uint32_t>(std::max(0.0, Val(modeArgument(cMode, "Br("))));
    if (Contains(cMode, "TextLim("))
        dwTextLimit = static_cast<uint32_t>(std::max(0.0, Val(modeArgument(cMode, "TextLim("))));
    if (Contains(cMode, "Picture(")) cPicture = modeArgument(cMode, "Picture(");
    if (Contains(cMode, "PassWord")) lPassWord = true;
}

void frmLeesRegel::ZetInhoud() {
    if (!field_) return;
    if (dwBreedte != 0) {
        const int w = static_cast<int>(dwBreedte);
        field_->resize(w, field_->height());
        field_->move(field_->pos());
        setFixedSize(w + 20, height());
    }
    if (dwTextLimit != 0) field_->setMaxLength(static_cast<int>(dwTextLimit));
    if (!cPicture.empty()) field_->setValidator(pictureValidator(cPicture, field_));
    if (lPassWord) {
        auto* style = new StarPasswordStyle;
        // QWidget::setStyle takes no ownership; the parent makes the style go away with the field.
        style->setParent(field_);
        field_->setStyle(style);
        field_->setEchoMode(QLineEdit::Password);
    }
    // The text comes after limit, picture and echo mode, so these are already in force when it
    // arrives.
    field_->TextValue(cRegelInhoud);
    field_->setFocus();
}

void frmLeesRegel::pbOK() {
    if (field_) cRegelInhoud = field_->TextValue();
    accepted_ = true;
    EndDialog();
}

std::string LeesRegel(std::string_view cTitel, std::string_view cRegelStart, std::string_view cMode,
                      const Value& oOwner) {
    WindowPtr owner = asWindow(oOwner);
    if (!owner) owner = AlgShellWindow();
    const std::string start = Empty(Value(cRegelStart)) ? std::string() : std::string(cRegelStart);
    const std::optional<std::string> line =
        ui().lineInput({std::string(cTitel), start, std::string(cMode), owner.get()});
    // An empty line that was confirmed stays empty; a missing result gives the start text. A
    // caller therefore can't tell closing the dialog from confirming unchanged text.
    return line.value_or(start);
}

}  // namespace zorv
