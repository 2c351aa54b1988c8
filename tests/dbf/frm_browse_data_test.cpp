#include "lib/dbf/frm_browse_data.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lib/dbf/browse_menu.h"
#include "lib/dbf/dbf_browser.h"
#include "lib/dbf/dbf_form_view.h"
#include "lib/general/directory_stack.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/gui/window_commands.h"
#include "platform/runtime/date.h"
#include "tests/dbf/table_fixture.h"
#include "tests/support/cwd_guard.h"

namespace zorv {
namespace {

using Mode = DbfTable::OpenMode;
namespace fs = std::filesystem;

const std::vector<DbfField> kFields = {{"NAAM", 'C', 10, 0},    {"BEDRAG", 'N', 8, 2},
                                       {"DATUM", 'D', 8, 0},    {"OK", 'L', 1, 0},
                                       {"NOTITIE", 'M', 10, 0}, {"EXTRA", 'M', 10, 0}};

// Five records: names in the opposite order of the record numbers.
std::string fiveRows(const std::string& name = "KLANT.DBF") {
    std::vector<Array> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({Value("N" + std::to_string(10 - i)), Value(i * 1.25),
                        Value(Date::fromYmd(2024, 1, i)), Value(i % 2 == 0),
                        Value("memo " + std::to_string(i) + "\r\nregel 2"),
                        Value("extra " + std::to_string(i))});
    return test::makeTable(name, kFields, rows);
}

std::string numbered(const std::string& name, int count) {
    const std::string path = (test::tempDir() / name).string();
    EXPECT_TRUE(
        DbfTable::create(test::osPath(path), {{"NR", 'N', 7, 0}, {"NAAM", 'C', 12, 0}}).ok());
    DbfTable t;
    EXPECT_TRUE(t.open(test::osPath(path), Mode::Exclusive).ok());
    for (int i = 1; i <= count; ++i) {
        t.append();
        t.fieldPut(1, Value(i));
        t.fieldPut(2, Value("K" + std::to_string((i * 7919) % count)));
    }
    EXPECT_TRUE(t.close().ok());
    return path;
}

std::shared_ptr<DbServer> server(const std::string& path, Mode mode = Mode::Shared) {
    auto s = std::make_shared<DbServer>();
    EXPECT_TRUE(s->open(test::osPath(path), mode).ok()) << s->lastStatus().description();
    return s;
}

std::unique_ptr<frmBrowseData> window(std::shared_ptr<DbServer> s, std::string_view options = {}) {
    auto w = std::make_unique<frmBrowseData>(WindowPtr(), std::move(s), options);
    w->show();
    return w;
}

bool enabled(const frmBrowseData& w, uint32_t id) {
    QAction* m = w.Menu()->action(id);
    QAction* b = w.Menu()->ToolBar()->action(id);
    EXPECT_TRUE(m);
    if (b) {
        EXPECT_EQ(m->isEnabled(), b->isEnabled()) << id;
    }
    return m && m->isEnabled();
}

bool run(frmBrowseData& w, uint32_t id) {
    return WindowCommands::of(&w).runCommand(id);
}

std::vector<std::string> traces() {
    std::vector<std::string> out;
    for (const UiCall& c : test::ui().traces()) out.push_back(c.text);
    return out;
}

bool hasTrace(const std::string& start) {
    for (const std::string& t : traces())
        if (t.rfind(start, 0) == 0) return true;
    return false;
}

std::string lastProgress(std::string* caption = nullptr) {
    const auto calls = test::ui().callsOf(UiCall::Kind::Progress);
    if (calls.empty()) return {};
    if (caption) *caption = calls.back().caption;
    return calls.back().text;
}

std::string shell(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

bool perlReadsNtx() {
    int status = 0;
    shell("perl -MXBase::Index -e 1 2>/dev/null", status);
    return status == 0;
}

// The entries of an NTX file as the Perl reader walks them: {key without
// trailing blanks, record}.
std::vector<std::pair<std::string, uint32_t>> perlEntries(const std::string& ntx) {
    const fs::path script = test::tempDir() / "lees_ntx.pl";
    {
        std::ofstream out(script);
        out << "use XBase::Index; my $i = XBase::Index->new(shift, type => 'C') or die "
               "XBase::Index->errstr;\n"
               "$i->prepare_select; while (my ($k, $r) = $i->fetch) { print \"$k|$r\\n\" }\n";
    }
    int status = 0;
    const std::string out = shell("perl '" + script.string() + "' '" + ntx + "'", status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t bar = line.rfind('|');
        if (bar == std::string::npos) continue;
        std::string key = line.substr(0, bar);
        key.erase(key.find_last_not_of(' ') + 1);
        entries.emplace_back(key, uint32_t(std::stoul(line.substr(bar + 1))));
    }
    return entries;
}

// --- opening -----------------------------------------------------------------

TEST(FrmBrowseData, OpensATableObjectAndClosesItUnlessTheCallerKeepsIt) {
    const std::string path = fiveRows();
    for (const bool keep : {false, true}) {
        auto s = server(path);
        {
            auto w = window(s, keep ? "NotAllowServerClose" : "");
            ASSERT_TRUE(w->isOpened());
            EXPECT_EQ(w->Caption(), "KLANT");
            EXPECT_TRUE(w->isBrowseView());
            EXPECT_EQ(w->Browser()->font().family(), QStringLiteral("Liberation Mono"));
            w->close();
        }
        EXPECT_EQ(s->isOpen(), keep);
    }
}

TEST(FrmBrowseData, OpensAFileByNameSharedAndWritable) {
    const std::string path = fiveRows();
    frmBrowseData w(WindowPtr{}, Value(path));
    ASSERT_TRUE(w.isOpened());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Caption(), path);
    EXPECT_FALSE(w.Server()->isReadOnly());
    EXPECT_TRUE(enabled(w, IDM_BrowseMenu_Verwijderen));
}

TEST(FrmBrowseData, WrongServerModesEndTheWindow) {
    TestVersie(true);
    const std::string text = (test::tempDir() / "tekst.dbf").string();
    test::writeFile(text, "A tekst, geen tabel");
    struct Case {
        Value mode;
        std::string trace;     // developer trace expected
        bool warning = false;  // the core's refusal told
    } cases[] = {
        {Value(5), "Parameter moet dbServer of string zijn."},
        {Value("NIETS.DBF"), "Onbekende uServerMode NIETS.DBF."},
        {Value(text), "", true},
    };
    for (const Case& c : cases) {
        test::ui().clear();
        if (!c.trace.empty()) test::ui().answerBox(IDOK);  // traces show in test mode
        if (c.warning) test::ui().answerBox(IDOK);
        frmBrowseData w(WindowPtr{}, c.mode);
        EXPECT_FALSE(w.isOpened());
        EXPECT_FALSE(w.isVisible());
        if (!c.trace.empty()) {
            EXPECT_TRUE(hasTrace(c.trace)) << c.trace;
        }
        if (c.warning) {
            ASSERT_EQ(test::ui().boxes().size(), 1u);
            EXPECT_NE(test::ui().boxes()[0].text.find("tekst.dbf"), std::string::npos);
        }
    }
}

TEST(FrmBrowseData, AlgCancelledOrRefusedNeverShowsAndKeepsTheFolder) {
    const std::string path = fiveRows();
    const std::string txt = (test::tempDir() / "KAPOT.DBF").string();
    test::writeFile(txt, "A kapot");
    test::CwdGuard cwd(test::tempDir());
    const std::string before = CurDriveDir();
    struct Case {
        std::optional<std::string> answer;
        std::string warning;  // "" = none
    } cases[] = {
        {std::nullopt, ""},
        {(test::tempDir() / "*.dbf").string(), ""},
        {(test::tempDir() / "klant.txt").string(), ""},
        {txt, "Bestand " + txt + " is geen DBF file."},
    };
    for (const Case& c : cases) {
        test::ui().clear();
        test::ui().answerFile(c.answer);
        if (!c.warning.empty()) test::ui().answerBox(IDOK);
        frmBrowseData w(WindowPtr{}, Value("ALG"));
        EXPECT_FALSE(w.isOpened());
        EXPECT_EQ(CurDriveDir(), before);
        EXPECT_EQ(dirStackDepth(), 0u);
        const auto dialogs = test::ui().callsOf(UiCall::Kind::FileDialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].caption, "Selecteer een DBF bestand");
        EXPECT_EQ(dialogs[0].labels, std::vector<std::string>{"*.dbf"});
        EXPECT_TRUE(dialogs[0].readOnlyBox);
        const auto boxes = test::ui().boxes();
        EXPECT_EQ(boxes.size(), c.warning.empty() ? 0u : 1u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, c.warning);
        }
    }
    (void)path;
}

TEST(FrmBrowseData, AlgOpensReadOnlyOutsideTestModeAndTakesAnIndex) {
    const std::string path = fiveRows();
    {
        auto s = server(path);
        ASSERT_TRUE(s->CreateIndex((test::tempDir() / "KLNAAM.NTX").string(), "NAAM"));
    }
    for (const bool testMode : {false, true}) {
        TestVersie(testMode);
        test::ui().clear();
        test::ui().answerFile(path);
        test::ui().answerReadOnly(false);
        test::ui().answerFile((test::tempDir() / "KLNAAM.NTX").string());
        if (testMode) test::ui().answerBox(IDOK);  // the close's traces are silent; none expected
        frmBrowseData w(WindowPtr{}, Value("ALG"));
        ASSERT_TRUE(w.isOpened());
        EXPECT_EQ(w.Caption(), path + " (Index KLNAAM.NTX)");
        EXPECT_EQ(w.Server()->isReadOnly(), !testMode);
        EXPECT_EQ(enabled(w, IDM_BrowseMenu_Nieuw), testMode);
        EXPECT_EQ(enabled(w, IDM_BrowseMenu_Kopie), testMode);
        EXPECT_EQ(enabled(w, IDM_BrowseMenu_Verwijderen), testMode);
        EXPECT_EQ(w.Server()->IndexOrd(), 1u);
        EXPECT_EQ(w.Server()->fieldGet(1).asString(), "N5        ");  // the top in NAAM order
        const auto dialogs = test::ui().callsOf(UiCall::Kind::FileDialog);
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[1].caption, "Selecteer een NTX bestand voor KLANT.DBF");
        EXPECT_EQ(dialogs[1].labels, std::vector<std::string>{"KL*.ntx"});
        if (testMode) test::ui().clear();
    }
}

TEST(FrmBrowseData, DisablesWhatTheTableCannotServe) {
    const std::string plain =
        test::makeTable("PLAIN.DBF", {{"NAAM", 'C', 10, 0}}, {{Value("a")}, {Value("b")}});
    const std::string memo = fiveRows();
    {
        auto s = server(memo);
        ASSERT_TRUE(s->CreateIndex((test::tempDir() / "EEN.NTX").string(), "NAAM"));
        ASSERT_TRUE(s->CreateIndex((test::tempDir() / "TWEE.NTX").string(), "DTOS(DATUM)"));
    }
    struct Case {
        std::string table;
        std::vector<std::string> indexes;
        Mode mode;
        std::set<uint32_t> disabled;
    } cases[] = {
        {plain, {}, Mode::Shared, {29772, 29773, 29774}},
        {memo, {"EEN.NTX"}, Mode::Shared, {29773}},
        {memo, {"EEN.NTX", "TWEE.NTX"}, Mode::Shared, {}},
        {memo, {"EEN.NTX", "TWEE.NTX"}, Mode::ReadOnly, {29787, 29788, 29789}},
    };
    for (const Case& c : cases) {
        auto s = server(c.table, c.mode);
        for (const std::string& i : c.indexes)
            ASSERT_TRUE(s->SetIndex((test::tempDir() / i).string()));
        auto w = window(s);
        for (uint32_t id = 29769; id <= 29792; ++id) {
            if (!w->Menu()->action(id)) continue;
            EXPECT_EQ(enabled(*w, id), !c.disabled.count(id)) << c.table << " " << id;
        }
        // A disabled command runs nothing, from its button neither.
        for (uint32_t id : c.disabled) EXPECT_FALSE(run(*w, id));
    }
}

// --- the menu, tool bar and keys ---------------------------------------------------

TEST(BrowseMenu, PopupToolBarAndKeysAsTheResourceHoldsThem) {
    BrowseMenu menu;
    ASSERT_TRUE(menu.loaded());
    const QList<QAction*> top = menu.qmenu()->actions();
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0]->text(), QStringLiteral("Browse"));
    QMenu* popup = top[0]->menu();
    ASSERT_TRUE(popup);
    std::string layout;
    int items = 0;
    for (QAction* a : popup->actions()) {
        if (a->isSeparator()) {
            layout += "|";
        } else {
            ++items;
            layout += std::to_string(a->data().toUInt()) + " ";
        }
    }
    EXPECT_EQ(items, 20);
    EXPECT_EQ(
        layout,
        "29769 29770 29771 29772 29773 29774 29775 |29777 29778 |29780 29781 29782 29783 29784 "
        "29785 |29787 29788 29789 |29791 29792 ");
    EXPECT_EQ(menu.action(29781)->text().toStdString(), "Meerdere records terug\tPGUP");
    EXPECT_EQ(menu.hyperLabel(29781)->Name().name(), "SKIPPREVIOUSMEERDERE");
    EXPECT_EQ(menu.hyperLabel(29792)->Name().name(), "ENDWINDOW");

    std::string bar;
    std::set<qint64> images;
    for (QAction* a : menu.ToolBar()->qtoolbar()->actions()) {
        if (a->isSeparator()) {
            bar += "|";
            continue;
        }
        bar += std::to_string(a->data().toUInt()) + " ";
        EXPECT_EQ(a->toolTip().toStdString(), menu.hyperLabel(a->data().toUInt())->Description());
        images.insert(a->icon().pixmap(16, 16).toImage().cacheKey() * 0 +
                      qHash(QByteArray(reinterpret_cast<const char*>(
                                           a->icon().pixmap(16, 16).toImage().constBits()),
                                       a->icon().pixmap(16, 16).toImage().sizeInBytes())));
    }
    EXPECT_EQ(
        bar,
        "29769 29770 29772 |29773 29774 |29775 |29777 29778 |29780 29781 29782 29783 29784 29785 "
        "|29787 29788 29789 |29791 29792 ");
    EXPECT_EQ(images.size(), 19u);  // a picture of its own per button
    EXPECT_EQ(menu.ToolBar()->action(29769)->toolTip(),
              QStringLiteral("Tonen struktuur van DBServer"));
    EXPECT_EQ(menu.ToolBar()->ButtonStyle(), 1);

    ASSERT_TRUE(menu.Accelerator());
    const auto keys = acceleratorEntries(menu.Accelerator()->Handle());
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, (std::vector<ACCEL>{{FVIRTKEY, 0x21, 29781}, {FVIRTKEY, 0x22, 29784}}));
}

TEST(FrmBrowseData, KeysButtonsAndMenuMoveTheServer) {
    auto s = server(numbered("HONDERD.DBF", 100));
    auto w = window(s);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->Browser()->setFocus();
    QTest::keyClick(w->Browser(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(s->recNo(), 100u);
    QTest::keyClick(w->Browser(), Qt::Key_PageUp);
    EXPECT_EQ(s->recNo(), 75u);
    QTest::keyClick(w->Browser(), Qt::Key_Up);
    EXPECT_EQ(s->recNo(), 74u);
    QTest::keyClick(w->Browser(), Qt::Key_PageDown);
    EXPECT_EQ(s->recNo(), 99u);
    w->Menu()->ToolBar()->action(IDM_BrowseMenu_Top)->trigger();
    EXPECT_EQ(s->recNo(), 1u);
    w->Menu()->ToolBar()->action(IDM_BrowseMenu_Vooruit)->trigger();
    w->Menu()->action(IDM_BrowseMenu_Vooruit)->trigger();
    EXPECT_EQ(s->recNo(), 3u);
    QTest::keyClick(w->Browser(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(s->recNo(), 1u);
    // The current record stays in view and is the highlighted row.
    QTest::keyClick(w->Browser(), Qt::Key_PageDown);
    const auto shown = w->Browser()->shownRecords();
    ASSERT_FALSE(shown.empty());
    const auto rows = size_t(w->Browser()->visibleRows());
    EXPECT_NE(std::find(shown.begin(), shown.begin() + std::min(rows, shown.size()), 26u),
              shown.begin() + std::min(rows, shown.size()));
}

// --- the commands ------------------------------------------------------------------

TEST(BrowseCommands, GotoTellsTheStatusBar) {
    auto s = server(fiveRows());
    auto w = window(s);
    struct Case {
        std::string answer;
        std::string status;
        uint32_t recno;
    } cases[] = {
        {"0", "Recordnummer moet groter dan 0 zijn", 1},
        {"", "Recordnummer moet groter dan 0 zijn", 1},
        {"3", "Record 3 gevonden", 3},
        {"9", "Record 9 NIET gevonden", 3},
        {"5", "Record 5 gevonden", 5},
    };
    for (const Case& c : cases) {
        test::ui().answerLine(c.answer);
        EXPECT_TRUE(run(*w, IDM_BrowseMenu_Goto));
        EXPECT_EQ(w->StatusBar()->currentMessage().toStdString(), c.status) << c.answer;
        EXPECT_EQ(s->recNo(), c.recno) << c.answer;
        const auto input = test::ui().callsOf(UiCall::Kind::LineInput).back();
        EXPECT_EQ(input.caption, "Geef recordnummer in");
        EXPECT_EQ(input.text, "");
    }
}

TEST(BrowseCommands, FilterSetsRefusesAndClears) {
    auto s = server(fiveRows());
    auto w = window(s);
    ASSERT_TRUE(s->goTo(2).ok());
    w->Browser()->Refresh();
    test::ui().answerLine("BEDRAG > 3");
    w->BrowseFilter();
    EXPECT_EQ(s->Filter(), "BEDRAG > 3");
    EXPECT_EQ(s->recNo(), 3u);  // record 2 does not pass: the top
    EXPECT_EQ(w->Caption(), "KLANT index 0 filter: BEDRAG > 3");
    EXPECT_EQ(w->Browser()->shownRecords(), (std::vector<uint32_t>{3, 4, 5}));

    // Refused: the reason under the warning, a long expression cut.
    const std::string deep = std::string(20000, '(') + "OK" + std::string(20000, ')');
    const struct {
        std::string answer;
        std::string text;
    } refusals[] = {
        {"BEDRAG >",
         "Filter kan niet gezet worden.\r\nexpression ends too early (filter BEDRAG > on "
         "KLANT.DBF)"},
        {deep, "Filter kan niet gezet worden.\r\nnested more than 64 levels (filter " +
                   std::string(60, '(') + "... on KLANT.DBF)"},
    };
    for (const auto& r : refusals) {
        test::ui().clear();
        test::ui().answerLine(r.answer);
        test::ui().answerBox(IDOK);
        w->BrowseFilter();
        ASSERT_EQ(test::ui().boxes().size(), 1u);
        EXPECT_EQ(test::ui().boxes()[0].text, r.text);
        EXPECT_EQ(s->Filter(), "BEDRAG > 3");
        EXPECT_EQ(test::ui().callsOf(UiCall::Kind::LineInput).back().text,
                  "BEDRAG > 3");  // the start value
    }

    test::ui().answerLine("   ");
    w->BrowseFilter();
    EXPECT_EQ(s->Filter(), "");
    EXPECT_EQ(w->Caption(), "KLANT index 0");
    EXPECT_EQ(s->recNo(), 3u);  // it passes: it stays
}

TEST(BrowseCommands, IndexChoiceSeekAndRecordInfo) {
    const std::string path = fiveRows();
    auto s = server(path);
    ASSERT_TRUE(s->CreateIndex((test::tempDir() / "NAAM.NTX").string(), "NAAM"));
    ASSERT_TRUE(s->CreateIndex((test::tempDir() / "DATUM.NTX").string(), "DTOS(DATUM)"));
    ASSERT_TRUE(s->SetOrder(0));
    auto w = window(s);

    test::ui().answerChoice(2);
    w->BrowseIndex();
    const auto choice = test::ui().callsOf(UiCall::Kind::Choice).back();
    EXPECT_EQ(choice.caption, "Index selekteren voor: KLANT");
    EXPECT_EQ(choice.choices, (std::vector<std::string>{"0 Geen", "1 NAAM", "2 DATUM"}));
    EXPECT_EQ(s->IndexOrd(), 1u);
    EXPECT_EQ(w->Caption(), "KLANT index 1: 1 NAAM");

    test::ui().answerLine(" N7 ");
    test::ui().answerBox(IDOK);
    w->BrowseSeek();
    EXPECT_EQ(test::ui().boxes().back().text, "N7 gevonden");
    EXPECT_EQ(s->recNo(), 3u);
    test::ui().answerLine("X");
    test::ui().answerBox(IDOK);
    w->BrowseSeek();
    EXPECT_EQ(test::ui().boxes().back().text, "X NIET gevonden");
    EXPECT_EQ(s->recNo(), 3u);

    w->BrowseRecordInfo();
    std::string caption;
    EXPECT_EQ(lastProgress(&caption),
              "       Deleted: F\r\n         RecNo: 3/5\r\n      IndexKey: NAAM\r\n"
              "IndexKeyInhoud: N7        \r\n        Filter: >><<");
    EXPECT_EQ(caption, "Record info KLANT index 1: 1 NAAM");

    test::ui().answerChoice(1);
    w->BrowseIndex();
    EXPECT_EQ(s->IndexOrd(), 0u);
    EXPECT_EQ(w->Caption(), "KLANT index 0: 0 Geen");
    EXPECT_EQ(s->recNo(), 3u);
    w->BrowseRecordInfo();
    EXPECT_NE(lastProgress().find("IndexKey: GEEN"), std::string::npos);

    test::ui().answerChoice(0);  // cancelled: nothing changes
    w->BrowseIndex();
    EXPECT_EQ(w->Caption(), "KLANT index 0: 0 Geen");
}

TEST(BrowseCommands, StructureAndMemoFindings) {
    auto s = server(fiveRows());
    auto w = window(s);
    std::string caption;
    w->BrowseToonStru();
    EXPECT_EQ(lastProgress(&caption),
              " 1           NAAM, C,  10,   0, \r\n 2         BEDRAG, N,   8,   2, \r\n"
              " 3          DATUM, D,   8,   0, \r\n 4             OK, L,   1,   0, \r\n"
              " 5        NOTITIE, M,  10,   0, \r\n 6          EXTRA, M,  10,   0, \r\n");
    EXPECT_EQ(caption, "Struktuur van KLANT");
    w->BrowseToonMemo();
    EXPECT_EQ(lastProgress(&caption),
              "===== veld NOTITIE =====\r\nmemo 1\r\nregel 2\r\n==========\r\n\r\n"
              "===== veld EXTRA =====\r\nextra 1\r\n==========\r\n\r\n");
    EXPECT_EQ(caption, "Memo's van KLANT");

    const std::string one = test::makeTable("EEN.DBF", {{"NAAM", 'C', 4, 0}, {"TEKST", 'M', 10, 0}},
                                            {{Value("a"), Value("alleen")}});
    auto w1 = window(server(one));
    w1->BrowseToonMemo();
    EXPECT_EQ(lastProgress(&caption), "alleen");
    EXPECT_EQ(caption, "Memo-veld van EEN: TEKST");

    const std::string none = test::makeTable("GEEN.DBF", {{"NAAM", 'C', 4, 0}}, {{Value("a")}});
    auto w0 = window(server(none));
    test::ui().answerBox(IDOK);
    w0->BrowseToonMemo();
    EXPECT_EQ(test::ui().boxes().back().text, "Er zijn geen memo-bladen aanwezig.");
}

TEST(BrowseCommands, AppendCopyCopiesEveryFieldAndStaysOnItsRecord) {
    const std::string path = fiveRows();
    auto s = server(path);
    auto w = window(s);
    ASSERT_TRUE(s->goTo(4).ok());
    w->Browser()->Refresh();
    // Another opener appends in between: the copy still lands in our record.
    DbfTable other;
    ASSERT_TRUE(other.open(test::osPath(path), Mode::Shared).ok());
    test::ui().answerBox(IDNO);
    w->BrowseAppendCopy();
    EXPECT_EQ(s->recCount(), 5u);
    const auto q = test::ui().boxes().back();
    EXPECT_EQ(q.caption, "Maken van nieuw record");
    EXPECT_EQ(q.text, "Wilt U een nieuw record maken obv het huidge record 4 ?");
    ASSERT_TRUE(other.append().ok());
    ASSERT_TRUE(other.commit().ok());
    ASSERT_TRUE(other.unlock().ok());

    test::ui().answerBox(IDYES);
    w->BrowseAppendCopy();
    EXPECT_EQ(s->recNo(), 7u);
    w->close();
    DbfTable check;
    ASSERT_TRUE(check.open(test::osPath(path), Mode::ReadOnly).ok());
    ASSERT_EQ(check.recCount(), 7u);
    ASSERT_TRUE(check.goTo(6).ok());
    EXPECT_TRUE(check.isBlank(1));  // the other opener's record stays blank
    ASSERT_TRUE(check.goTo(7).ok());
    DbfTable four;
    ASSERT_TRUE(four.open(test::osPath(path), Mode::ReadOnly).ok());
    ASSERT_TRUE(four.goTo(4).ok());
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(check.fieldGet(f), four.fieldGet(f)) << f;

    auto w2 = window(server(path));
    test::ui().answerBox(IDYES);
    w2->BrowseAppend();
    EXPECT_EQ(test::ui().boxes().back().text, "Wilt U een nieuw record maken ?");
    EXPECT_EQ(w2->Server()->recCount(), 8u);
    EXPECT_TRUE(w2->Server()->isBlank(1));
}

TEST(BrowseCommands, DeleteInIndexOrderGoesToTheFollowerOrTheNewLast) {
    SetDeleted(true);
    const std::string path = fiveRows();
    auto s = server(path);
    ASSERT_TRUE(s->CreateIndex((test::tempDir() / "NAAM.NTX").string(), "NAAM"));
    auto w = window(s);
    // NAAM order: N5 (5), N6 (4), N7 (3), N8 (2), N9 (1).
    struct Case {
        uint32_t from;
        uint32_t to;
    } cases[] = {{3, 2}, {1, 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(s->goTo(c.from).ok());
        w->Browser()->Refresh();
        test::ui().answerBox(IDYES);
        w->BrowseDelete();
        EXPECT_EQ(test::ui().boxes().back().text,
                  "Wilt U record " + std::to_string(c.from) + " verwijderen ?");
        EXPECT_EQ(s->recNo(), c.to) << c.from;
        const auto shown = w->Browser()->shownRecords();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), c.from), 0);
    }
    test::ui().answerBox(IDNO);
    w->BrowseDelete();
    EXPECT_EQ(s->recNo(), 2u);
    w->close();
    DbfTable check;
    ASSERT_TRUE(check.open(test::osPath(path), Mode::ReadOnly).ok());
    for (uint32_t r : {1u, 3u}) {
        ASSERT_TRUE(check.goTo(r).ok());
        EXPECT_TRUE(check.deleted()) << r;
    }
}

TEST(BrowseCommands, OpslaanWritesWhatShowsAndRefusesTheTableItself) {
    const std::string path = fiveRows();
    auto s = server(path);
    auto w = window(s);
    test::ui().answerLine("BEDRAG > 2");
    w->BrowseFilter();
    const std::string target = (test::tempDir() / "KOPIE.DBF").string();
    test::ui().answerFile(target);
    test::ui().answerBox(IDOK);
    w->BrowseOpslaan();
    EXPECT_EQ(test::ui().boxes().back().text, "Bestand opgeslagen onder de naam " + target);
    EXPECT_EQ(dirStackDepth(), 0u);
    const auto dialog = test::ui().callsOf(UiCall::Kind::FileDialog).back();
    EXPECT_EQ(dialog.caption, "Voer naam van DBF bestand in");

    const std::string script =
        "import dbfread,sys\n"
        "for r in dbfread.DBF(sys.argv[1], char_decode_errors='strict'):\n"
        "    print(r['NAAM'].strip(), r['BEDRAG'], r['DATUM'], r['OK'], repr(r['NOTITIE']))\n";
    test::writeFile(test::tempDir() / "lees.py", script);
    const std::string out = (test::tempDir() / "uit.txt").string();
    const std::string cmd =
        "/usr/bin/python3 " + (test::tempDir() / "lees.py").string() + " " + target + " > " + out;
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
        GTEST_SKIP() << "SKIPPED: /usr/bin/python3 has no dbfread (Debian package python3-dbfread)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(test::readFile(out),
              "N8 2.5 2024-01-02 True 'memo 2\\r\\nregel 2'\n"
              "N7 3.75 2024-01-03 False 'memo 3\\r\\nregel 2'\n"
              "N6 5.0 2024-01-04 True 'memo 4\\r\\nregel 2'\n"
              "N5 6.25 2024-01-05 False 'memo 5\\r\\nregel 2'\n");

    const auto before = fs::file_size(path);
    for (const std::string& self : {path, s->memoPath().bytes()}) {
        test::ui().answerFile(self);
        test::ui().answerBox(IDOK);
        w->BrowseOpslaan();
        EXPECT_NE(test::ui().boxes().back().text.find("het geopende bestand zelf"),
                  std::string::npos);
    }
    EXPECT_EQ(fs::file_size(path), before);
    // A target the file system refuses: the reason is told, nothing is left.
    const std::string bad = (test::tempDir() / "KOPIE.DBF" / "X.DBF").string();
    test::ui().answerFile(bad);
    test::ui().answerBox(IDOK);
    w->BrowseOpslaan();
    EXPECT_EQ(test::ui().boxes().back().text.rfind("Bestand " + bad + " niet opgeslagen:", 0), 0u);
}

TEST(FrmBrowseData, ViewModeDeletedSettingAndTheClose) {
    const std::string path = fiveRows();
    const fs::path sub = test::tempDir() / "sub";
    fs::create_directories(sub);
    test::CwdGuard cwd(test::tempDir());
    SetDeleted(true);
    auto s = server(path);
    ASSERT_TRUE(s->goTo(2).ok() && s->WachtRLock(2) && s->deleteRecord().ok() && s->commit().ok());
    s->unlock();
    ASSERT_TRUE(s->goTop().ok());
    auto w = window(s);
    EXPECT_EQ(w->Browser()->shownRecords(), (std::vector<uint32_t>{1, 3, 4, 5}));
    w->BrowseToonDeleted();
    EXPECT_FALSE(SetDeleted());
    EXPECT_EQ(w->Browser()->shownRecords(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));

    test::ui().answerBox(IDNO);
    w->BrowseViewMode();
    const auto q = test::ui().boxes().back();
    EXPECT_EQ(q.caption, "View kiezen");
    EXPECT_EQ(q.text, "Kies de view van het venster:\r\nJA voor browse\r\nNEE voor edit");
    EXPECT_FALSE(w->isBrowseView());
    test::ui().answerBox(IDYES);
    w->BrowseViewMode();
    EXPECT_TRUE(w->isBrowseView());

    w->cStartDir = CurDriveDir();
    fs::current_path(sub);
    w->close();
    EXPECT_TRUE(SetDeleted());
    EXPECT_EQ(CurDriveDir(), test::tempDir().string() + "/");
}

// --- editing ---------------------------------------------------------------------------

TEST(FrmBrowseData, EditsReachTheFileAndItsIndexAndBadValuesAreRefused) {
    const std::string path = fiveRows();
    const std::string ntx = (test::tempDir() / "NAAM.NTX").string();
    const std::string byDate = (test::tempDir() / "DATUM.NTX").string();
    auto s = server(path);
    ASSERT_TRUE(s->CreateIndex(byDate, "DTOS(DATUM)"));
    ASSERT_TRUE(s->CreateIndex(ntx, "NAAM"));
    auto w = window(s);
    ASSERT_TRUE(s->goTo(1).ok());  // N9, the last in NAAM order
    w->Browser()->Refresh();
    struct Case {
        int field;
        std::string text;
        bool ok;
    } cases[] = {
        {2, "123456.78", false},  // wider than 8.2
        {2, "12x", false},       {3, "31-02-2024", false}, {4, "Q", false},
        {2, "-12.5", true},      {1, "A1", true},
    };
    setDateFormat("DD-MM-YYYY");
    for (const Case& c : cases) {
        w->Browser()->setCurrentColumn(c.field);
        if (!c.ok) test::ui().answerBox(IDOK);
        EXPECT_EQ(w->Browser()->editCurrentCell(c.text), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(test::ui().boxes().back().text.find(c.text), std::string::npos);
        }
    }
    EXPECT_DOUBLE_EQ(s->fieldGet(2).asNumber(), -12.5);
    // The form: a date and a memo, written when the record is left.
    w->ViewAs(false);
    auto* date = qobject_cast<QLineEdit*>(w->Form()->editor(3));
    auto* memo = qobject_cast<QPlainTextEdit*>(w->Form()->editor(5));
    ASSERT_TRUE(date && memo);
    date->setText(QStringLiteral("15-06-2023"));
    memo->setPlainText(QStringLiteral("nieuw\nmemo"));
    w->Form()->commit();
    w->GoTop();
    w->close();

    DbServer check;
    ASSERT_TRUE(check.open(test::osPath(path), Mode::ReadOnly).ok());
    ASSERT_TRUE(check.SetIndex(ntx));
    ASSERT_TRUE(check.goTop().ok());
    EXPECT_EQ(check.recNo(), 1u);  // A1 sorts first now
    EXPECT_EQ(check.fieldGet(1).asString(), "A1        ");
    EXPECT_DOUBLE_EQ(check.fieldGet(2).asNumber(), -12.5);
    EXPECT_EQ(check.fieldGet(3).asDate(), Date::fromYmd(2023, 6, 15));
    EXPECT_EQ(check.fieldGet(5).asString(), "nieuw\r\nmemo");
    EXPECT_TRUE(check.Seek(Value("A1")));

    // Both open indexes as an outside reader walks them: {key, record}.
    if (!perlReadsNtx())
        GTEST_SKIP() << "SKIPPED: perl has no XBase::Index (Debian package libdbd-xbase-perl)";
    const std::pair<std::string, std::vector<std::pair<std::string, uint32_t>>> expected[] = {
        {ntx, {{"A1", 1}, {"N5", 5}, {"N6", 4}, {"N7", 3}, {"N8", 2}}},
        {byDate,
         {{"20230615", 1}, {"20240102", 2}, {"20240103", 3}, {"20240104", 4}, {"20240105", 5}}},
    };
    for (const auto& [file, entries] : expected) EXPECT_EQ(perlEntries(file), entries) << file;
}

// --- paging reads only what shows ---------------------------------------------------

struct Reads {
    uint64_t open, pageDowns, bottom, drag;
};

Reads pagingReads(int count, const std::string& how) {
    const std::string name = "T" + std::to_string(count) + how + ".DBF";
    const std::string path = numbered(name, count);
    auto s = server(path);
    if (how == "index") {
        EXPECT_TRUE(s->CreateIndex((test::tempDir() / (name + ".NTX")).string(), "NAAM"));
    }
    if (how == "filter") {
        EXPECT_TRUE(s->SetFilter("NR % 10 = 3"));
    }
    s->goTop();
    Reads r{};
    uint64_t at = s->recordReads();
    auto w = window(s);
    w->resize(640, 400);
    r.open = s->recordReads() - at;
    at = s->recordReads();
    for (int i = 0; i < 3; ++i)
        w->SkipNextMeerdere();  // within the 100 rows the small filter passes
    r.pageDowns = s->recordReads() - at;
    at = s->recordReads();
    w->GoBottom();
    r.bottom = s->recordReads() - at;
    at = s->recordReads();
    QScrollBar* bar = w->Browser()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    r.drag = s->recordReads() - at;
    if (how == "index") {
        // Near the middle key; its place as the index estimates it.
        EXPECT_GT(s->orderPosition(), 1.0 / 3) << how;
        EXPECT_LT(s->orderPosition(), 2.0 / 3) << how;
    } else {
        EXPECT_GT(s->recNo(), uint32_t(count / 3)) << how;
        EXPECT_LT(s->recNo(), uint32_t(count * 2 / 3 + 20)) << how;
    }
    return r;
}

TEST(DbfBrowser, PagingReadsASmallMultipleOfTheRowsWhateverTheTableSize) {
    for (const std::string how : {"natural", "index", "filter"}) {
        const Reads small = pagingReads(1000, how);
        const Reads big = pagingReads(100000, how);
        // Under the filter one row in ten passes: ten records passed over per row.
        const uint64_t per = how == "filter" ? 10 : 1;
        const uint64_t rows = 30;  // rows on screen and the margin, with room
        for (const auto& [label, a, b, limit] :
             {std::tuple{"open", small.open, big.open, 4 * rows * per},
              std::tuple{"page downs", small.pageDowns, big.pageDowns, 3 * (25 + 3 * rows) * per},
              std::tuple{"bottom", small.bottom, big.bottom, 4 * rows * per},
              std::tuple{"drag", small.drag, big.drag, 4 * rows * per}}) {
            EXPECT_LE(a, limit) << how << " " << label;
            EXPECT_LE(b, limit) << how << " " << label;
            EXPECT_LE(b, a * 2 + 2 * per) << how << " " << label;  // no growth with the table
        }
    }
}

// A shared table in an index order (as the window opens a file by name)
// looks for another opener's change once per command, not once per record:
// 200 page downs, the bottom and a drag to the middle read the index header
// and the record count once each and otherwise the pages and rows they
// walk, counted by the table's own read counter. Another opener's change
// still shows at the next command.
TEST(DbfBrowser, SharedPagingInIndexOrderLooksOncePerCommand) {
    const int count = 20000;
    const std::string path = numbered("GEDEELD.DBF", count);
    const std::string ntx = (test::tempDir() / "GEDEELD.NTX").string();
    auto s = server(path);
    ASSERT_TRUE(s->CreateIndex(ntx, "NAAM"));
    ASSERT_TRUE(s->goTop().ok());
    auto w = window(s);
    w->resize(640, 400);
    QScrollBar* bar = w->Browser()->verticalScrollBar();

    const FileHandle::ReadCount before = s->fileReads();
    for (int i = 0; i < 200; ++i) w->SkipNextMeerdere();
    w->GoBottom();
    bar->setValue(bar->maximum() / 2);
    const uint64_t reads = s->fileReads().reads - before.reads;
    const uint64_t bytes = s->fileReads().bytes - before.bytes;
    // Per command: the header (1 KB), the count, the rows moved over and
    // shown (25 + 2 x 26, each its own read on a shared table) and the
    // index pages not read before (5,000 entries walked: some 120 pages).
    const uint64_t commands = 202;
    EXPECT_LE(reads, commands * (2 + 25 + 2 * 26 + 10)) << bytes;
    EXPECT_LE(bytes, commands * 1024 + 2 * 1024 * 1024) << reads;
    EXPECT_LE(bytes, uint64_t(8) * 1024 * 1024);

    // Another opener gives a record the key right after the current one.
    DbServer other;
    ASSERT_TRUE(other.open(test::osPath(path), Mode::Shared).ok());
    ASSERT_TRUE(other.SetIndex(ntx));
    const std::string key = s->fieldGet(2).asString();
    const uint32_t moved = s->recNo() == 1 ? 2 : 1;
    ASSERT_TRUE(other.goTo(moved).ok());
    ASSERT_TRUE(other.rLock().ok());
    ASSERT_TRUE(other.fieldPut(2, Value(key.substr(0, key.find_last_not_of(' ') + 1) + "0")).ok());
    ASSERT_TRUE(other.unlock().ok());
    w->SkipNext();
    EXPECT_EQ(s->recNo(), moved);
}

// Made smaller, the grid keeps the current record among the rows it shows.
TEST(DbfBrowser, ResizeKeepsTheCurrentRowInView) {
    auto s = server(numbered("RUIMTE.DBF", 300));
    auto w = window(s);
    w->resize(640, 900);
    DbfBrowser* grid = w->Browser();
    const int tall = grid->visibleRows();
    ASSERT_GT(tall, 12);
    for (int i = 0; i < tall - 2; ++i) w->SkipNext();  // near the bottom row
    const uint32_t current = s->recNo();
    for (const int height : {700, 400, 250, 900, 160}) {
        w->resize(640, height);
        const auto shown = grid->shownRecords();
        const std::vector<uint32_t> onScreen(
            shown.begin(), shown.begin() + std::min<long>(grid->visibleRows(), long(shown.size())));
        EXPECT_EQ(std::count(onScreen.begin(), onScreen.end(), current), 1) << height;
        EXPECT_EQ(s->recNo(), current) << height;
    }
}

// In an index order the scroll bar stands at the top row's place among the
// keys, and a drag lands near the key at that place; here the keys run
// against the record numbers.
TEST(DbfBrowser, ScrollBarFollowsTheKeyInIndexOrder) {
    const int count = 3000;
    const std::string path = (test::tempDir() / "OMGEKEERD.DBF").string();
    ASSERT_TRUE(DbfTable::create(test::osPath(path), {{"NAAM", 'C', 8, 0}}).ok());
    {
        DbfTable t;
        ASSERT_TRUE(t.open(test::osPath(path), Mode::Exclusive).ok());
        char key[16];
        for (int i = 1; i <= count; ++i) {
            std::snprintf(key, sizeof key, "K%06d", count - i);
            ASSERT_TRUE(t.append().ok());
            ASSERT_TRUE(t.fieldPut(1, Value(std::string(key))).ok());
        }
    }
    auto s = server(path);
    ASSERT_TRUE(s->CreateIndex((test::tempDir() / "OMGEKEERD.NTX").string(), "NAAM"));
    auto w = window(s);
    QScrollBar* bar = w->Browser()->verticalScrollBar();
    const double max = bar->maximum();
    ASSERT_GT(max, count * 0.9);
    // The place of the current record among the keys, from 0 to 1.
    auto keyPlace = [&] { return double(count - int(s->recNo())) / count; };

    w->GoTop();
    for (int i = 0; i < 24; ++i) w->SkipNextMeerdere();  // 600 keys on: a fifth
    EXPECT_NEAR(keyPlace(), 0.2, 0.02);
    EXPECT_NEAR(bar->value() / max, 0.2, 0.03);
    for (const double at : {0.25, 0.5, 0.8}) {
        bar->setValue(int(at * max));
        EXPECT_NEAR(keyPlace(), at, 0.03) << at;
        EXPECT_NEAR(bar->value() / max, at, 0.03) << at;
    }
}

}  // namespace
}  // namespace zorv
