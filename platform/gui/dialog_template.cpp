/*
 * Reads a dialog template from JSON and answers lookups on the result. `fromJson` takes the
 * window's own fields first, then each control through `readControl`; the small readers below
 * throw `BadTemplate` on a wrong entry, and `fromJson` alone catches it and turns it into an empty
 * result with a reason. One wrong entry therefore rejects the whole template, and a caller never
 * gets a half-read one.
 */
#include "platform/gui/dialog_template.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <set>
#include <stdexcept>

#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Both directions of the kind lookup use this table. A new kind needs a row here and a larger
// count; without the row its name reads as unknown and `controlKindName` gives an empty text.
constexpr std::array<std::pair<ControlKind, const char*>, 11> kKinds{{
    {ControlKind::PushButton, "PushButton"},
    {ControlKind::CheckBox, "CheckBox"},
    {ControlKind::SingleLineEdit, "SingleLineEdit"},
    {ControlKind::MultiLineEdit, "MultiLineEdit"},
    {ControlKind::RichEdit, "RichEdit"},
    {ControlKind::FixedText, "FixedText"},
    {ControlKind::ListBox, "ListBox"},
    {ControlKind::ComboBox, "ComboBox"},
    {ControlKind::ListView, "ListView"},
    {ControlKind::DateTimePicker, "DateTimePicker"},
    {ControlKind::ProgressBar, "ProgressBar"},
}};

// A type of its own, so that `fromJson` catches only template errors and lets others, such as
// running out of memory, pass.
struct BadTemplate : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key and a null both count as an empty text; any other type is an error, so a
    // number is not silently turned into text.
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString()) throw BadTemplate(std::string(key) + " is not a text");
    return fromQString(v.toString());
}

int number(const QJsonObject& o, const char* key, bool required = true) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() && !required) return 0;
    if (!v.isDouble()) throw BadTemplate(std::string(key) + " is missing or not a number");
    // `toInt` gives 0 for a number that is not whole: 12.5 reads as 0, which the checks on window,
    // control and font sizes then reject.
    return v.toInt();
}

// Style entries are names or number texts; "NOT name" clears bits set so far.
void styles(const QJsonObject& o, uint32_t& style, uint32_t& exStyle) {
    const QJsonValue v = o.value(QLatin1String("style"));
    if (v.isUndefined()) return;
    if (!v.isArray()) throw BadTemplate("style is not a list");
    // Entries work in list order on the bits the caller passes in, so a later entry overrides an
    // earlier one and a NOT entry can also take off a default bit.
    for (const QJsonValue& entry : v.toArray()) {
        std::string name = entry.toString().trimmed().toStdString();
        bool clear = false;
        if (name.starts_with("NOT ")) {
            clear = true;
            // Skips the four characters of "NOT ", then trims, so extra blanks before the name do
            // no harm.
            name = AllTrim(name.substr(4));
        }
        const auto bits = styleBits(name);
        if (!bits) throw BadTemplate("unknown style " + name);
        // Ordinary and extended styles have separate words in which the same bit can mean
        // different things, so the name decides which word is changed.
        uint32_t& word = isExtendedStyleName(name) ? exStyle : style;
        word = clear ? (word & ~*bits) : (word | *bits);
    }
}

std::optional<FontSpec> readFont(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1String("font"));
    if (v.isUndefined()) return std::nullopt;
    if (!v.isObject()) throw BadTemplate("font is not an object");
    const QJsonObject f = v.toObject();
    FontSpec spec{text(f, "name"), number(f, "size"), f.value(QLatin1String("bold")).toBool()};
    // A font that is present must be complete; only a missing "font" key means that no font was
    // chosen.
    if (spec.name.empty() || spec.pointSize <= 0) throw BadTemplate("font needs a name and a size");
    return spec;
}

ControlTemplate readControl(const QJsonObject& o) {
    ControlTemplate c;
    // The id is read first because the later error messages use it to name the control.
    c.id = number(o, "id");
    c.name = text(o, "name");
    const auto kind = controlKind(text(o, "kind"));
    if (!kind) throw BadTemplate("control " + std::to_string(c.id) + " has no known kind");
    c.kind = *kind;
    c.className = text(o, "class");
    c.text = text(o, "text");
    c.tip = text(o, "tip");
    c.x = number(o, "x");
    c.y = number(o, "y");
    c.cx = number(o, "cx");
    c.cy = number(o, "cy");
    if (c.cx <= 0 || c.cy <= 0)
        throw BadTemplate("control " + std::to_string(c.id) + " has no size");
    // These defaults must be in place before `styles` runs. Set afterwards, they would bring back
    // bits that the template had cleared with NOT.
    c.style = WS_CHILD | WS_VISIBLE;
    // Fixed texts and progress bars take no input, so the Tab key passes them by unless the
    // template gives them the bit itself.
    if (c.kind != ControlKind::FixedText && c.kind != ControlKind::ProgressBar)
        c.style |= WS_TABSTOP;
    styles(o, c.style, c.exStyle);
    c.font = readFont(o);
    return c;
}

}  // namespace

std::optional<ControlKind> controlKind(std::string_view name) {
    for (const auto& [kind, n] : kKinds)
        if (Upper(n) == Upper(name)) return kind;
    return std::nullopt;
}

const char* controlKindName(ControlKind kind) {
    for (const auto& [k, n] : kKinds)
        if (k == kind) return n;
    return "";
}

const ControlTemplate* DialogTemplate::control(int id) const {
    // The pointer returned points into `controls`, so it is valid only while that list is
    // unchanged and the template exists.
    for (const auto& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

const ControlTemplate* DialogTemplate::control(std::string_view n) const {
    // Names are not checked for duplicates when read, unlike ids; the first match in template
    // order wins.
    for (const auto& c : controls)
        if (Upper(c.name) == Upper(n)) return &c;
    return nullptr;
}

bool DialogTemplate::isChild() const {
    return (style & WS_CHILD) != 0;
}

std::optional<DialogTemplate> DialogTemplate::fromJson(const QByteArray& json, std::string* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    try {
        if (!doc.isObject())
            throw BadTemplate("not a JSON object: " + parseError.errorString().toStdString());
        const QJsonObject o = doc.object();
        DialogTemplate t;
        t.name = text(o, "name");
        if (t.name.empty()) throw BadTemplate("the template has no name");
        t.caption = text(o, "caption");
        t.x = number(o, "x");
        t.y = number(o, "y");
        t.cx = number(o, "cx");
        t.cy = number(o, "cy");
        if (t.cx <= 0 || t.cy <= 0) throw BadTemplate("the template has no size");
        styles(o, t.style, t.exStyle);
        // Without a font in the JSON, the default set in the class stays.
        if (auto f = readFont(o)) t.font = *f;
        std::set<int> ids;
        // A missing list reads as an empty one, so a template without controls is valid.
        for (const QJsonValue& v : o.value(QLatin1String("controls")).toArray()) {
            if (!v.isObject()) throw BadTemplate("a control is not an object");
            ControlTemplate c = readControl(v.toObject());
            // `insert` reports false for an id already in the set. Ids must be unique because
            // lookup by id returns the first match and would never reach a second one.
            if (!ids.insert(c.id).second)
                throw BadTemplate("control id " + std::to_string(c.id) + " twice");
            t.controls.push_back(std::move(c));
        }
        return t;
    } catch (const BadTemplate& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace zorv
