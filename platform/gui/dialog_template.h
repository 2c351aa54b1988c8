#pragma once
// A dialog template as data: the window's place and size in dialog units, its
// styles, caption and font, and its controls with id, name, kind, text, tip
// and font.  Texts are Windows-1252.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

/// A font as a template names it.
struct FontSpec {
    std::string name;  ///< face name as written ("MS Shell Dlg", "Courier New", ...)
    int pointSize = 8;
    bool bold = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

/// The control kinds templates use; each has a control class of its own.
enum class ControlKind {
    PushButton,
    CheckBox,
    SingleLineEdit,
    MultiLineEdit,
    RichEdit,
    FixedText,
    ListBox,
    ComboBox,
    ListView,
    DateTimePicker,
    ProgressBar,
};

/// The kind of a kind name ("PushButton", ...; case ignored), or nothing.
std::optional<ControlKind> controlKind(std::string_view name);
/// The name of a kind.
const char* controlKindName(ControlKind kind);

/// One control of a template; place and size in dialog units.
struct ControlTemplate {
    int id = 0;
    std::string name;  ///< label name, as written
    ControlKind kind = ControlKind::FixedText;
    std::string className;  ///< a registered control class to create instead of the kind's own
    std::string text;
    std::string tip;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::optional<FontSpec> font;  ///< nothing = the dialog's font
};

class DialogTemplate {
public:
    std::string name;  ///< resource name, as written
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    FontSpec font{"MS Shell Dlg", 8, false};
    std::vector<ControlTemplate> controls;

    /// The control with this id, or null.
    const ControlTemplate* control(int id) const;
    /// The control with this label name (case ignored), or null.
    const ControlTemplate* control(std::string_view name) const;
    /// Whether the template is a child dialog (shown inside a data window's frame).
    bool isChild() const;

    /// Reads a template from its JSON text; nothing (and the reason in `error`) when it is not
    /// valid.
    static std::optional<DialogTemplate> fromJson(const QByteArray& json,
                                                  std::string* error = nullptr);
};

}  // namespace zorv
