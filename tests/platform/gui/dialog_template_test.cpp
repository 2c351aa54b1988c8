/*
 * Reads dialog templates from JSON and checks the resulting fields, first on small hand-made
 * templates and then on those that TemplateLibrary holds by name. fromJson either gives a whole
 * template or nothing with a reason. On the way it adds the default styles of each control kind
 * and turns UTF-8 texts into Windows-1252. The long table of expected rows fixes the main window's
 * layout, so a change to that template needs the same change here.
 */
#include "platform/gui/dialog_template.h"

#include <gtest/gtest.h>

#include "platform/gui/template_library.h"
#include "platform/gui/window_styles.h"

namespace zorv {
namespace {

// Takes the JSON as a std::string, which lets the tests put it together from literals. The error
// is optional because tests of valid templates don't read it.
std::optional<DialogTemplate> parse(const std::string& json, std::string* error = nullptr) {
    return DialogTemplate::fromJson(QByteArray::fromStdString(json), error);
}

// The %s marks the place for the controls. It is filled by withControls and not by printf, so a
// percent sign in a control's text has no special meaning.
const char* kMinimal = R"({"name":"T","x":1,"y":2,"cx":30,"cy":40,"controls":[%s]})";

std::string withControls(const std::string& controls) {
    // Works on a copy, so the pattern can be filled again for the next case.
    std::string s = kMinimal;
    // The 2 is the length of "%s"; the brackets of the array around it stay.
    s.replace(s.find("%s"), 2, controls);
    return s;
}

TEST(DialogTemplate, RejectsBrokenTemplatesWithAReason) {
    // Each case breaks one thing and names a part of the reason expected. A width of 0 counts as
    // no size, while a control that leaves out cy gets that field named.
    const struct {
        const char* what;
        std::string json;
        const char* reason;
    } cases[] = {
        {"not JSON", "{name:", "not a JSON object"},
        {"no name", R"({"x":1,"y":2,"cx":3,"cy":4})", "no name"},
        {"no size", R"({"name":"T","x":1,"y":2,"cx":0,"cy":4})", "no size"},
        {"unknown style", R"({"name":"T","x":1,"y":2,"cx":3,"cy":4,"style":["WS_BOGUS"]})",
         "unknown style WS_BOGUS"},
        {"unknown kind", withControls(R"({"id":1,"kind":"Slider","x":0,"y":0,"cx":5,"cy":5})"),
         "no known kind"},
        {"id twice",
         withControls(R"({"id":1,"kind":"FixedText","x":0,"y":0,"cx":5,"cy":5},)"
                      R"({"id":1,"kind":"FixedText","x":0,"y":0,"cx":5,"cy":5})"),
         "id 1 twice"},
        {"control without size", withControls(R"({"id":1,"kind":"FixedText","x":0,"y":0,"cx":5})"),
         "cy is missing"},
        {"font without size", R"({"name":"T","x":1,"y":2,"cx":3,"cy":4,"font":{"name":"Arial"}})",
         "size"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.json, &error)) << c.what;
        // Looks for a part of the reason only, so the wording around it is free to change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(DialogTemplate, ControlStylesGetTheDefaultsOfTheirKind) {
    // Control 1 gives no style, 2 adds one, 3 takes a default away with NOT, and 4 gives its style
    // as a number together with the name of an extended style.
    const auto t = parse(withControls(
        R"({"id":1,"kind":"PushButton","x":0,"y":0,"cx":5,"cy":5},)"
        R"({"id":2,"kind":"FixedText","x":0,"y":0,"cx":5,"cy":5,"style":["SS_RIGHT"]},)"
        R"({"id":3,"kind":"SingleLineEdit","x":0,"y":0,"cx":5,"cy":5,"style":["NOT WS_TABSTOP","ES_PASSWORD"]},)"
        R"({"id":4,"kind":"ListBox","x":0,"y":0,"cx":5,"cy":5,"style":["0x50A11101","WS_EX_CLIENTEDGE"]})"));
    ASSERT_TRUE(t);
    // A push button is a tab stop by default; the fixed text below is not.
    EXPECT_EQ(t->control(1)->style, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(t->control(2)->style, WS_CHILD | WS_VISIBLE | SS_RIGHT);
    // NOT WS_TABSTOP removes the default bit, and ES_PASSWORD is added to what is left.
    EXPECT_EQ(t->control(3)->style, WS_CHILD | WS_VISIBLE | ES_PASSWORD);
    // A numeric style comes through bit for bit. The WS_EX_ name in the same list goes to exStyle
    // and doesn't mix with these bits.
    EXPECT_EQ(t->control(4)->style, 0x50A11101u);
    EXPECT_EQ(t->control(4)->exStyle, WS_EX_CLIENTEDGE);
    // An unknown id gives a null pointer, so callers have to check before they use the control.
    EXPECT_EQ(t->control(9), nullptr);
}

TEST(DialogTemplate, TextsBecomeWindows1252) {
    // The kind is written in lower case and the name in mixed case here, because neither lookup
    // depends on case.
    const auto t = parse(
        R"({"name":"T","caption":"Één","x":1,"y":2,"cx":3,"cy":4,"controls":[)"
        R"({"id":1,"name":"ftA","kind":"fixedtext","text":"café €","tip":"naïef","x":0,"y":0,"cx":5,"cy":5}]})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "\xC9\xE9n");
    // One byte per character: the accented e is E9 and the euro sign 80, where UTF-8 takes two and
    // three bytes.
    EXPECT_EQ(t->control("FTA")->text, "caf\xE9 \x80");
    // The literal is split because e and f are hex digits: written as one, the escape would run on
    // into "ef".
    EXPECT_EQ(t->control("fta")->tip,
              "na\xEF"
              "ef");
    EXPECT_EQ(t->control(1)->kind, ControlKind::FixedText);
}

// The main window's template, row by row as the window needs it.
TEST(DialogTemplate, MainWindowTemplateIsExpressedExactly) {
    const DialogTemplate* t = TemplateLibrary::find("frmGrovik");
    // Stops here when the template isn't found, since everything below reads through the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Grovik");
    // Position and size are in dialog units, not pixels: 424 by 473 units come to 636 by 769
    // pixels.
    EXPECT_EQ((std::array{t->x, t->y, t->cx, t->cy}), (std::array{5, 14, 424, 473}));
    EXPECT_EQ(t->style,
              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK);
    EXPECT_EQ(t->font, (FontSpec{"MS Shell Dlg", 8, false}));
    // Has to be an assertion that stops the test: the loop below indexes the controls by row
    // number.
    ASSERT_EQ(t->controls.size(), 21u);

    // The expected styles are built up from shared parts, so a row shows only what sets its
    // control apart. The one called text leaves out WS_TABSTOP, because labels don't take the
    // focus.
    const uint32_t child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const uint32_t sle = child | WS_BORDER | ES_AUTOHSCROLL;
    const uint32_t lbCols =
        child | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL | WS_VSCROLL;
    const uint32_t check = child | BS_AUTOCHECKBOX;
    const uint32_t text = WS_CHILD | WS_VISIBLE;
    const FontSpec courier{"Courier New", 8, false};
    const struct {
        int id;
        const char* name;
        ControlKind kind;
        const char* text;
        // In the order x, y, cx, cy.
        std::array<int, 4> rect;
        uint32_t style;
        const char* tip;
        // Empty when the control names no font of its own. It is compared as an optional, so a
        // font that turns up where none is expected fails too.
        std::optional<FontSpec> font;
    } rows[] = {
        {100,
         "PBFILEOPEN",
         ControlKind::PushButton,
         "Open",
         {4, 7, 220, 12},
         child,
         "Click to open the file",
         {}},
        {101, "PBWEBSITE", ControlKind::PushButton, "", {196, 22, 28, 26}, child | BS_ICON, "", {}},
        {102, "SLEUSERNM", ControlKind::SingleLineEdit, "", {52, 22, 140, 12}, sle, "", {}},
        {103,
         "SLEPASSWORD",
         ControlKind::SingleLineEdit,
         "",
         {52, 36, 140, 13},
         sle | ES_PASSWORD,
         "",
         {}},
        {104,
         "PBGETTABLELIST",
         ControlKind::PushButton,
         "Table List",
         {228, 7, 192, 12},
         child | BS_MULTILINE,
         "",
         {}},
        {105,
         "LBTABLE",
         ControlKind::ListBox,
         "",
         {228, 22, 192, 206},
         lbCols | LBS_SORT | LBS_EXTENDEDSEL,
         "",
         {}},
        {106, "LBSTRUCTSELECT", ControlKind::ListBox, "", {4, 70, 220, 107}, lbCols, "", courier},
        {107,
         "LBSTRUCTDESELECT",
         ControlKind::ListBox,
         "",
         {4, 180, 220, 78},
         lbCols,
         "The columns in this list wil NOT be part of the selected info",
         courier},
        {108, "SLESQLSELECT", ControlKind::SingleLineEdit, "", {4, 262, 416, 12}, sle, "", {}},
        {109, "PBSQLSELECT", ControlKind::PushButton, "Select", {388, 232, 32, 28}, child, "", {}},
        {110,
         "CBEXPORTTXT",
         ControlKind::CheckBox,
         "TXT export",
         {228, 228, 76, 10},
         check,
         "Make TXT export file from selected records",
         {}},
        {111,
         "CBEXPORTCSV",
         ControlKind::CheckBox,
         "CSV export",
         {228, 240, 76, 9},
         check,
         "Make CSV export file from selected records",
         {}},
        {112,
         "CBEXPORTXML",
         ControlKind::CheckBox,
         "XML export",
         {228, 251, 76, 9},
         check,
         "Make XML export file from selected records",
         {}},
        {113,
         "CBEXPORTOPEN",
         ControlKind::CheckBox,
         "Open export",
         {312, 228, 76, 12},
         check,
         "",
         {}},
        {114, "CBEXPORTUTF8", ControlKind::CheckBox, "UTF8", {312, 240, 76, 11}, check, "", {}},
        {115,
         "CBEXPORTXMLCDATA",
         ControlKind::CheckBox,
         "XML CData",
         {312, 251, 76, 9},
         check,
         "Wrap XML content in CData tags",
         {}},
        {116,
         "MLETABLEINFO",
         ControlKind::MultiLineEdit,
         "",
         {4, 280, 416, 177},
         child | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL |
             WS_VSCROLL | WS_BORDER,
         "",
         courier},
        {117,
         "FTUSERNAME",
         ControlKind::FixedText,
         "Username",
         {8, 22, 40, 11},
         text | SS_RIGHT,
         "",
         {}},
        {118,
         "FTPASSWORD",
         ControlKind::FixedText,
         "Password",
         {8, 36, 40, 12},
         text | SS_RIGHT,
         "",
         {}},
        {119, "FTPROGRESSINFO", ControlKind::FixedText, "", {4, 460, 416, 13}, text, "", {}},
        {120,
         "FTTABLESTRUCT",
         ControlKind::FixedText,
         "",
         {4, 57, 220, 12},
         text | SS_CENTER,
         "",
         FontSpec{"Microsoft Sans Serif", 9, true}},
    };
    // Rows and controls are matched by position and not looked up by id, so a control that has
    // moved in the template fails as well.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        const ControlTemplate& c = t->controls[i];
        // Adds the control's name to each failure below, which would otherwise show only the
        // differing values.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(c.id, r.id);  // tab order is the id order
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ((std::array{c.x, c.y, c.cx, c.cy}), r.rect);
        EXPECT_EQ(c.style, r.style);
        EXPECT_EQ(c.tip, r.tip);
        EXPECT_EQ(c.font, r.font);
        // The edit fields and list boxes have the sunken client edge; buttons, check boxes and
        // labels must have no extended style at all.
        const bool edged = r.kind == ControlKind::SingleLineEdit ||
                           r.kind == ControlKind::ListBox || r.kind == ControlKind::MultiLineEdit;
        // The cast makes both results of the choice the same unsigned type as exStyle.
        EXPECT_EQ(c.exStyle, edged ? uint32_t(WS_EX_CLIENTEDGE) : 0u);
    }
}

TEST(TemplateLibrary, FindsTemplatesByNameIgnoringCase) {
    // The message after << is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(TemplateLibrary::errors().empty()) << TemplateLibrary::errors().front();
    for (const char* name :
         {"frmGrovik", "FRMGROVIK", "frmgrovik", "FrmKeuzeLijst", "frmVoortgang"})
        EXPECT_NE(TemplateLibrary::find(name), nullptr) << name;
    // The name is kept in upper case, whatever the spelling asked for.
    EXPECT_EQ(TemplateLibrary::find("FrmGrovik")->name, "FRMGROVIK");
    EXPECT_EQ(TemplateLibrary::find("frmOnbekend"), nullptr);
    // An empty name is simply not found.
    EXPECT_EQ(TemplateLibrary::find(""), nullptr);
}

}  // namespace
}  // namespace zorv
