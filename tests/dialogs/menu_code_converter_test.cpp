// The menu-code converter: small inputs in, generated menu code out.

#include "lib/dialogs/menu_code_converter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/runtime/private_files.h"
#include "platform/settings/settings.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Runs the converter on text files and compares the generated code, the message boxes and the
// viewer call with what is expected. A test writes MEDcode.txt into the configured folder, queues
// one answer for each box it foresees, calls the converter and reads KX_Menucode.txt back. The
// folder comes from the settings, so they have to be reloaded after zorv.ini is written and before
// the converter runs. The later tests deal with huge input, folders and output names that cannot
// be used, and line endings.
constexpr char kBoxCaption[] = "Convert_MEDcode_2_KX_menucode";

// The last row gets its CR LF too, so a text built here never ends in an open line.
std::string lines(std::initializer_list<std::string> rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\r\n";
    return s;
}

// A menu class as the menu editor writes it: a File submenu with Open (Ctrl+O,
// a separator after it in the resource) and Close, a Help submenu with About,
// and toolbar tips for Close, then Open, with a separator between them.
std::string sampleInput(const std::string& openAccelerator = "CTRL+O") {
    // The spelling varies from line to line, as in "self:" and "SELF:", and each registration runs
    // over two lines joined by ";". The tests expect these to be read alike. The parameter changes
    // the accelerator in the HyperLabel only; the resource line keeps Ctrl+O.
    return lines({
        "CLASS EmptyShellMenu INHERIT Menu",
        "",
        "method Init(oOwner) CLASS EmptyShellMenu",
        "\tLOCAL oTB AS Toolbar",
        "\tSUPER:Init(ResourceID{IDM_EmptyShellMenu, _GetInst()})",
        "\tself:RegisterItem(IDM_EmptyShellMenu_File_ID, ;",
        "\t\tHyperLabel{#_File, \"&File\", , \"File\"},getsubMenu(self:Handle(),0))",
        "\tSELF:RegisterItem(IDM_EmptyShellMenu_File_Open_ID, ;",
        "\t\tHyperLabel{#FileOpen, \"&Open\t" + openAccelerator +
            "\", \"Opens a file\", \"File_Open\"})",
        "\tSELF:RegisterItem(IDM_EmptyShellMenu_File_Close_ID, ;",
        "\t\tHyperLabel{#FileClose, \"&Close\", , \"File_Close\"})",
        "\tSELF:RegisterItem(IDM_EmptyShellMenu_Help_ID, ;",
        "\t\tHyperLabel{#_Help, \"&Help\", , },GetSubMenu(SELF:Handle(),1))",
        "\tSELF:RegisterItem(IDM_EmptyShellMenu_Help_About_ID, ;",
        "\t\tHyperLabel{#HelpAbout, \"&About Caf\xE9\", \"About the program\", })",
        "\toTB := Toolbar{}",
        "\toTB:AppendItem(IDT_CLOSE, IDM_EmptyShellMenu_File_Close_ID)",
        "\toTB:AddTipText(IDT_CLOSE,IDM_EmptyShellMenu_File_Close_ID,\"Close the file\")",
        "\toTB:AppendItem(IDT_SEPARATOR)",
        "\toTB:AddTipText(IDT_OPEN,IDM_EmptyShellMenu_File_Open_ID,\"Open (a file)\")",
        "\tSELF:ToolBar := oTB",
        "\treturn self",
        "",
        "RESOURCE IDM_EmptyShellMenu MENU",
        "BEGIN",
        "\tPOPUP \"&File\"",
        "\tBEGIN",
        "\t\tMENUITEM \"&Open\\tCtrl+O\", IDM_EmptyShellMenu_File_Open_ID",
        "\t\tMENUITEM SEPARATOR",
        "\t\tMENUITEM \"&Close\", IDM_EmptyShellMenu_File_Close_ID",
        "\tEND",
        "\tPOPUP \"&Help\"",
        "\tBEGIN",
        "\t\tMENUITEM \"&About\", IDM_EmptyShellMenu_Help_About_ID",
        "\tEND",
        "END",
    });
}

// The submenus' ids stand on no line of the menu resource: each is reported.
const std::vector<std::string> kSubmenusNotFound = {"Item IDM_EmptyShellMenu_File_ID not found.",
                                                    "Item IDM_EmptyShellMenu_Help_ID not found."};

// Sets an environment variable for one scope.
class EnvGuard {
public:
    // The name is kept as a pointer and has to outlive the guard; the string literals passed here
    // do.
    EnvGuard(const char* name, const std::string& value) : name_(name) {
        // Copied before setenv runs, since setting the variable may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        // A variable that did not exist is removed again, because an empty value is not the same
        // as none.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class MenuCodeConverter : public ::testing::Test {
protected:
    // Gives each test its own folder and names it in zorv.ini. The reload comes last, as the
    // settings would otherwise still hold the values read earlier.
    void SetUp() override {
        folder_ = (test::tempDir() / "TMP").string();
        std::filesystem::create_directories(folder_);
        test::writeFile(Settings::configDir() + "/zorv.ini",
                        "[Developer]\nTmpFolder=" + folder_ + "\n");
        Settings::instance().reload();
    }
    // Built from folder_ at each call, so a test that points folder_ elsewhere moves both files
    // with it.
    std::string inFile() const { return folder_ + "/MEDcode.txt"; }
    std::string outFile() const { return folder_ + "/KX_Menucode.txt"; }

    // Converts `input`, answering `boxes` message boxes; returns the output file's text.
    std::string convert(const std::string& input, int boxes = 0) {
        test::writeFile(inFile(), input);
        // Answers are queued before the call, because the converter waits for them while it runs.
        for (int i = 0; i < boxes; ++i) test::ui().answerBox(IDOK);
        Convert_MEDcode_2_KX_menucode();
        // Fails when fewer boxes appeared than were foreseen; the tests compare the texts
        // separately through messages().
        EXPECT_EQ(test::ui().unusedAnswers(), 0u);
        return test::readFile(outFile());
    }
    // The texts of the message boxes shown, all with the converter's caption and an info icon.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const UiCall& c : test::ui().boxes()) {
            EXPECT_EQ(c.caption, kBoxCaption);
            EXPECT_EQ(c.style, 0x40u);
            EXPECT_EQ(c.owner, nullptr);
            out.push_back(c.text);
        }
        return out;
    }
    // The one AddItem/comment line of the output for the method `symbol`.
    static std::string lineOf(const std::string& output, const std::string& symbol) {
        // The comma picks the menu line: toolbar lines write the symbol before a closing bracket,
        // as in GetIDByMethod(#FileOpen).
        const size_t p = output.find(symbol + ",");
        if (p == std::string::npos) return "";
        // Relies on a CR LF before the hit, which the heading lines of the output provide; the 2
        // steps over it.
        const size_t start = output.rfind("\r\n", p) + 2;
        return output.substr(start, output.find("\r\n", p) - start);
    }
    std::string folder_;
};

TEST_F(MenuCodeConverter, WritesTheMenuAndToolbarCodeAndShowsIt) {
    // Two answers, one for each submenu id that the resource does not mention.
    const std::string out = convert(sampleInput(), 2);
    EXPECT_EQ(messages(), kSubmenusNotFound);
    // Submenus become comment lines but count among the 5 items. A tab in a caption is split off
    // as KX_C_TAB. Close has no description, so the fourth HyperLabel argument "File_Close" takes
    // its place. The separator after Open comes from the resource, the one in the toolbar section
    // from the AppendItem call between the tips.
    EXPECT_EQ(out,
              lines({
                  "TEXTBLOCK __KX_menu_code",
                  "* Conversion of MED code to KX_menu code",
                  "* 5 menu items found",
                  "*",
                  "* MENU SECTION",
                  "*",
                  "* SubMenu #_File , \"&File\" , \"\" , ",
                  "SELF:AddItem(#FileOpen,\"&Open\"+KX_C_TAB+\"CTRL+O\",\"Opens a file\","
                  "Asc('O'),FALSE,TRUE,FALSE)  // ToolBar item found",
                  "SELF:AppendItem(MENUSEPARATOR)",
                  "SELF:AddItem(#FileClose,\"&Close\",\"File_Close\")  // ToolBar item found",
                  "* SubMenu #_Help , \"&Help\" , \"\" , ",
                  "SELF:AddItem(#HelpAbout,\"&About Caf\xE9\",\"About the program\")",
                  "*",
                  "* TOOLBAR SECTION",
                  "*",
                  "SELF:AddItem(IDT_CLOSE, oMenu:GetIDByMethod(#FileClose), \"Close the file\")",
                  "SELF:AddItem(IDT_SEPARATOR)",
                  "SELF:AddItem(IDT_OPEN, oMenu:GetIDByMethod(#FileOpen), \"Open (a file)\")",
              }));
    const auto viewer = test::ui().callsOf(UiCall::Kind::TextViewer);
    ASSERT_EQ(viewer.size(), 1u);
    EXPECT_EQ(viewer[0].text, outFile());
    // No window may stay visible once the converter has returned.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible());
}

TEST_F(MenuCodeConverter, AcceleratorTextsBecomeKeysOrAreReportedUnknown) {
    // The three flags stand for shift, ctrl and alt in that order, so CTRL+O gives
    // FALSE,TRUE,FALSE. Recognised modifiers are taken off first: "CTRL+o" is reported as "o", but
    // "Ctrl+O" in full because its modifier is not recognised. An unknown key costs the item its
    // key arguments, not its line.
    const struct {
        const char* accelerator;
        const char* keyArguments;  // what follows the description; "" = no key
        const char* message;       // "" = none
    } cases[] = {
        {"CTRL+O", ",Asc('O'),FALSE,TRUE,FALSE", ""},
        {"SHIFT+CTRL+ALT+7", ",Asc('7'),TRUE,TRUE,TRUE", ""},
        {"F5", ",KEYF5,FALSE,FALSE,FALSE", ""},
        {"SHIFT+F12", ",KEYF12,TRUE,FALSE,FALSE", ""},
        {"ALT+PGUP", ",KEYPAGEUP,FALSE,FALSE,TRUE", ""},
        {"CTRL+PGDOWN", ",KEYPAGEDOWN,FALSE,TRUE,FALSE", ""},
        {"Ctrl+O", "", "Unknown key Ctrl+O"},  // the modifier words are case-sensitive
        {"CTRL+o", "", "Unknown key o"},
        {"F13", "", "Unknown key F13"},
        {"CTRL+", "", "Unknown key "},
        {"DEL", "", "Unknown key DEL"},
    };
    for (const auto& c : cases) {
        test::ui().clear();
        // An unknown key adds one box to the two for the submenus.
        const std::string out = convert(sampleInput(c.accelerator), *c.message ? 3 : 2);
        EXPECT_EQ(lineOf(out, "#FileOpen"),
                  std::string("SELF:AddItem(#FileOpen,\"&Open\"+KX_C_TAB+\"") + c.accelerator +
                      "\",\"Opens a file\"" + c.keyArguments + ")  // ToolBar item found")
            << c.accelerator;
        std::vector<std::string> expected =
            *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        // The key is reported before the submenus, so items are read before the resource is
        // searched.
        expected.insert(expected.end(), kSubmenusNotFound.begin(), kSubmenusNotFound.end());
        EXPECT_EQ(messages(), expected) << c.accelerator;
    }
}

TEST_F(MenuCodeConverter, MissingOrUnfitInputStopsWithAMessageAndWritesNothing) {
    // The optional separates a missing file from an empty one. The empty file gets the same
    // message as one with items but no Init.
    const struct {
        const char* name;
        std::optional<std::string> input;  // nothing = no input file
        std::string message;
    } cases[] = {
        {"no file", std::nullopt, "File " + inFile() + " does not exist."},
        {"empty file", std::string(), "There is no Init() method in the file."},
        {"no Init", lines({"SELF:RegisterItem(IDM_A_ID, HyperLabel{#A, \"A\"})"}),
         "There is no Init() method in the file."},
    };
    for (const auto& c : cases) {
        test::ui().clear();
        // Clears what the row before left behind, so the first case really has no input.
        std::filesystem::remove(inFile());
        // Old output with a known text, which shows that a stopped run neither empties nor
        // replaces it.
        test::writeFile(outFile(), "left from before");
        if (c.input) test::writeFile(inFile(), *c.input);
        test::ui().answerBox(IDOK);
        Convert_MEDcode_2_KX_menucode();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(test::readFile(outFile()), "left from before") << c.name;
        EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::TextViewer).empty()) << c.name;
        for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << c.name;
    }
}

TEST_F(MenuCodeConverter, BrokenPartsAreReportedAndTheRestIsConverted) {
    // The shortest accepted parts. Rows reuse them so that positions in the messages can be
    // computed from their sizes.
    const std::string init = "METHOD Init() CLASS M\r\n";
    const std::string item = "SELF:RegisterItem(IDM_M_A_ID, HyperLabel{#A, \"&A\", \"Aa\", })\r\n";
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> messages;
        std::vector<std::string> outputHas;
    } cases[] = {
        {"an item without its end",
         init + item + "SELF:RegisterItem(IDM_M_B_ID, HyperLabel{#B, \"B\"}) \r\n",
         {"No end found for Item starting at Pos " + std::to_string(init.size() + item.size() + 1) +
          "."},
         {"* 1 menu items found", "SELF:AddItem(#A,\"&A\",\"Aa\")\r\n"}},
        {"an item missing from the menu resource",
         init + item + "RESOURCE IDM_M MENU\r\nMENUITEM \"&B\", IDM_M_B_ID\r\nEND\r\n",
         {"Item IDM_M_A_ID not found."},
         {"SELF:AddItem(#A,\"&A\",\"Aa\")\r\n*\r\n"}},
        {"the resource ends right after an item",
         init + item + "RESOURCE IDM_M MENU\r\nMENUITEM \"&A\", IDM_M_A_ID\r\nMENUITEM SEPARATOR",
         {"No end found for item IDM_M_A_ID after pos " +
          std::to_string(init.size() + item.size() + 49) + "\r\n\r\nMENUITEM SEPARATOR"},
         {"SELF:AddItem(#A,\"&A\",\"Aa\")\r\n*\r\n"}},
        {"a tip for an item not in the menu",
         init + item + "oTB:AddTipText(IDT_HELP,IDM_M_X_ID,\"Help\")\r\n",
         {"Item IDM_M_X_ID has not been found in the "
          "menu\r\n\r\noTB:AddTipText(IDT_HELP,IDM_M_X_ID,"
          "\"Help\")\r\n\r\nIDT_HELP"},
         {"* TOOLBAR SECTION\r\n*\r\n"}},
        {"a tip call without its end",
         init + item + "oTB:AddTipText(IDT_HELP,IDM_M_A_ID,\"Help\"",
         {"No end found for toolbar item starting at Pos " +
          std::to_string(init.size() + item.size() + 1) + "."},
         {"SELF:AddItem(#A,\"&A\",\"Aa\")\r\n"}},
        {"markers out of order: tips and resource before the items",
         "oTB:AddTipText(IDT_OPEN,IDM_M_A_ID,\"Open\")\r\nRESOURCE IDM_M MENU\r\nMENUITEM \"&A\", "
         "IDM_M_A_ID\r\nMENUITEM SEPARATOR\r\n" +
             init + item,
         {},
         {"SELF:AddItem(#A,\"&A\",\"Aa\")  // ToolBar item "
          "found\r\nSELF:AppendItem(MENUSEPARATOR)\r\n",
          "SELF:AddItem(IDT_OPEN, oMenu:GetIDByMethod(#A), \"Open\")\r\n"}},
        {"blanks around the tip's menu id keep it from matching",
         init + item + "oTB:AddTipText(IDT_OPEN, IDM_M_A_ID, \"Open\")\r\n",
         {"Item  IDM_M_A_ID has not been found in the menu\r\n\r\noTB:AddTipText(IDT_OPEN, "
          "IDM_M_A_ID, \"Open\")\r\n\r\nIDT_OPEN"},
         {"SELF:AddItem(#A,\"&A\",\"Aa\")\r\n"}},
    };
    for (const auto& c : cases) {
        test::ui().clear();
        // The number of boxes follows from the expected messages, so a new row needs no separate
        // count.
        const std::string out = convert(c.input, static_cast<int>(c.messages.size()));
        EXPECT_EQ(messages(), c.messages) << c.name;
        // Looks for fragments only; the full text is compared in the first test.
        for (const std::string& part : c.outputHas)
            EXPECT_NE(out.find(part), std::string::npos) << c.name << "\n" << out;
        // Reported parts do not stop the run: the result is still written and shown.
        EXPECT_EQ(test::ui().callsOf(UiCall::Kind::TextViewer).size(), 1u) << c.name;
    }
}

TEST_F(MenuCodeConverter, OnlyTheFirstFourItemsReportAResourceLineWithoutEnd) {
    // Six items share one id, whose resource line is followed by a last line without CR LF.
    std::string input = "METHOD Init()\r\n";
    for (int i = 1; i <= 6; ++i)
        input +=
            "SELF:RegisterItem(IDM_M_X_ID, HyperLabel{#I" + std::to_string(i) + ", \"I\"})\r\n";
    input += "RESOURCE IDM_M MENU\r\nMENUITEM \"I\", IDM_M_X_ID\r\nEND";
    // "END" is the last three characters, so counted from 1 it starts at the size minus 2.
    const std::string message = "No end found for item IDM_M_X_ID after pos " +
                                std::to_string(input.size() - 2) + "\r\n\r\nEND";
    // Six items meet the same unfinished line but four answers are enough: the fifth and sixth
    // stay silent.
    const std::string out = convert(input, 4);
    EXPECT_EQ(messages(), std::vector<std::string>(4, message));
    // The last item is still converted, with an empty description, and no separator line follows
    // it.
    EXPECT_NE(out.find("SELF:AddItem(#I6,\"I\",\"\")\r\n*\r\n"), std::string::npos) << out;
}

TEST_F(MenuCodeConverter, AHugeInputIsConvertedWhole) {
    // Divisible by 10 and by 100, so the very last item has both a separator and a tip, and losing
    // the end of the input would show.
    const int n = 20000;
    std::string items, resource = "RESOURCE IDM_Big MENU\r\nBEGIN\r\n", tips;
    for (int i = 1; i <= n; ++i) {
        const std::string id = "IDM_Big_Item" + std::to_string(i) + "_ID";
        // The key runs from F1 to F12: 20000 leaves 8 when divided by 12, which makes F9 for the
        // last item.
        items += "\tSELF:RegisterItem(" + id + ", ;\r\n\t\tHyperLabel{#Item" + std::to_string(i) +
                 ", \"Item &" + std::to_string(i) + "\tCTRL+F" + std::to_string(i % 12 + 1) +
                 "\", \"Does item " + std::to_string(i) + "\", })\r\n";
        resource += "\tMENUITEM \"Item\", " + id + "\r\n";
        if (i % 10 == 0) resource += "\tMENUITEM SEPARATOR\r\n";
        if (i % 100 == 0)
            tips += "\toTB:AddTipText(IDT_OPEN," + id + ",\"Tip " + std::to_string(i) + "\")\r\n";
    }
    const std::string input = "METHOD Init()\r\n" + items + tips + resource + "END\r\n";
    // Makes sure the input really is large before the result is judged.
    ASSERT_GT(input.size(), 2'000'000u);
    const std::string out = convert(input);
    // Each id has a resource line with a line after it, so there is nothing to report and no
    // answer was queued.
    EXPECT_TRUE(messages().empty());
    EXPECT_NE(out.find("* 20000 menu items found\r\n"), std::string::npos);
    EXPECT_NE(
        out.find(
            "SELF:AddItem(#Item20000,\"Item &20000\"+KX_C_TAB+\"CTRL+F9\",\"Does item 20000\","
            "KEYF9,FALSE,TRUE,FALSE)  // ToolBar item found\r\nSELF:AppendItem(MENUSEPARATOR)\r\n"),
        std::string::npos);
    size_t separators = 0, toolbarLines = 0;
    // Searching on from p + 1 finds the next occurrence and not the same one again.
    for (size_t p = out.find("SELF:AppendItem(MENUSEPARATOR)"); p != std::string::npos;
         p = out.find("SELF:AppendItem(MENUSEPARATOR)", p + 1))
        ++separators;
    for (size_t p = out.find("oMenu:GetIDByMethod("); p != std::string::npos;
         p = out.find("oMenu:GetIDByMethod(", p + 1))
        ++toolbarLines;
    // One separator per ten items gives 2000, one tip per hundred gives 200.
    EXPECT_EQ(separators, size_t(n / 10));
    EXPECT_EQ(toolbarLines, size_t(n / 100));
}

TEST_F(MenuCodeConverter, AnOutputThatCannotBeWrittenIsReportedAndNotShown) {
    // A folder with something in it takes the output's name, so no file can be put there.
    std::filesystem::create_directories(outFile() + "/in-the-way");
    // Three answers: the two submenus and then the failed write. The returned text is of no use
    // here.
    convert(sampleInput(), 3);
    std::vector<std::string> expected = kSubmenusNotFound;
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2), expected);
    // Compares the start only, up to the bracket where the reason begins.
    EXPECT_EQ(shown[2].rfind("File " + outFile() + " could not be written (", 0), 0u) << shown[2];
    EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::TextViewer).empty());
}

TEST_F(MenuCodeConverter, WithoutTheSettingTheFolderIsAPrivateOneInTheUsersCache) {
    // An empty file takes away the TmpFolder that SetUp had written; the reload makes that count.
    test::writeFile(Settings::configDir() + "/zorv.ini", "");
    Settings::instance().reload();
    const std::filesystem::path cache = test::tempDir() / "cache";
    EnvGuard env("XDG_CACHE_HOME", cache.string());
    // A TMP folder in the system's temporary folder is not looked at.
    EnvGuard tmp("TMPDIR", test::tempDir().string());
    const std::string folder = (cache / "zorv").string();
    // The call also creates the folder, as the stat below needs it to exist.
    EXPECT_EQ(menuCodeFolder(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask leaves the permission bits: read, write and enter for the owner, nothing for group
    // and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The helpers build their paths from this field, so the input has to go where the converter
    // now looks.
    folder_ = folder;
    const std::string out = convert(sampleInput(), 2);
    EXPECT_NE(out.find("SELF:AddItem(#FileOpen"), std::string::npos);
    // The TMP folder from SetUp is still there, so this shows that it was passed over.
    EXPECT_FALSE(std::filesystem::exists(test::tempDir() / "TMP" / "KX_Menucode.txt"));
}

TEST_F(MenuCodeConverter, AFolderThatIsNotTheUsersOwnIsRefused) {
    // Each row spoils a folder that starts out as the user's own with mode 0755, so the one change
    // made by prepare is what leads to the refusal.
    struct Case {
        const char* label;
        std::function<void(const std::string& folder)> prepare;
    };
    const Case cases[] = {
        {"owned by another user", [](const std::string&) { setUserIdForTests(4321); }},
        {"writable by all", [](const std::string& f) { ::chmod(f.c_str(), 0777); }},
        {"writable by the group", [](const std::string& f) { ::chmod(f.c_str(), 0770); }},
        {"a link to a folder",
         [](const std::string& f) {
             // The folder is moved aside to a real one and a link takes its name; reading and
             // writing through the link would still work.
             std::filesystem::create_directories(f + ".echt");
             std::filesystem::remove_all(f);
             std::filesystem::create_directory_symlink(f + ".echt", f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::ui().clear();
        // Named after the row, so one case does not inherit the modes or links of another.
        folder_ = (test::tempDir() / c.label).string();
        std::filesystem::create_directories(folder_);
        ::chmod(folder_.c_str(), 0755);
        test::writeFile(Settings::configDir() + "/zorv.ini",
                        "[Developer]\nTmpFolder=" + folder_ + "\n");
        Settings::instance().reload();
        // Done after the settings are read, and before the input is written, so the input exists
        // in the linked folder as well.
        c.prepare(folder_);
        test::writeFile(inFile(), sampleInput());
        test::ui().answerBox(IDOK);
        Convert_MEDcode_2_KX_menucode();
        // Takes back the assumed user id before anything is checked; otherwise it would carry over
        // into the next row.
        setUserIdForTests(std::nullopt);
        const std::vector<std::string> shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(
            shown[0].rfind(
                "There is no folder of your own for the files of the conversion (" + folder_ + ": ",
                0),
            0u)
            << shown[0];
        // The refusal comes before any output is made, although a complete input file was waiting.
        EXPECT_FALSE(std::filesystem::exists(outFile()));
        EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::TextViewer).empty());
    }
}

TEST_F(MenuCodeConverter, ALinkPlantedAtTheOutputNameIsReplacedNotFollowed) {
    const std::filesystem::path victim = test::tempDir() / "eigen.txt";
    test::writeFile(victim, "mijn eigen tekst");
    // Opening the output name for writing in the usual way would follow this link and overwrite
    // the text it points to.
    std::filesystem::create_symlink(victim, outFile());
    const std::string out = convert(sampleInput(), 2);
    EXPECT_EQ(test::readFile(victim), "mijn eigen tekst");
    // The name now belongs to a regular file; the link itself is gone and its target unchanged.
    EXPECT_FALSE(std::filesystem::is_symlink(outFile()));
    EXPECT_NE(out.find("SELF:AddItem(#FileOpen"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(outFile().c_str(), &st), 0);
    // The mask takes the group and other bits, which must all be off.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the output is the user's alone";
    // No pending file is left beside it.
    int files = 0;
    // Counting entries shows up a leftover under whatever name it has.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_)) ++files;
    EXPECT_EQ(files, 2);  // MEDcode.txt and KX_Menucode.txt
}

TEST_F(MenuCodeConverter, InputWithLineFeedsOnlyConvertsAsWithCrLf) {
    const std::string crlf = convert(sampleInput(), 2);
    std::string lf = sampleInput();
    // Erases one character at the hit, the CR, and keeps the LF. Each pass removes one pair, so
    // the loop ends when none is left.
    for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
    test::ui().clear();
    // The output is compared in full: it has CR LF line ends even when the input has none.
    EXPECT_EQ(convert(lf, 2), crlf);
    EXPECT_EQ(messages(), kSubmenusNotFound);
}

}  // namespace
}  // namespace zorv
