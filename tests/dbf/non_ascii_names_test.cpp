// Tables, memo and index files whose names or folders hold letters outside
// ASCII: the library spells them in Windows-1252 (other letters kept), the
// disk in UTF-8, and each call lands on the one file it names.

#include <filesystem>
#include <fstream>
#include <set>

#include "lib/dbf/db_server.h"
#include "lib/dbf/dbf_files.h"
#include "lib/dbf/frm_browse_data.h"
#include "lib/dbf/reindex.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/dbf/exclusive_setting.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt_ui.h"
#include "tests/dbf/table_fixture.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/file_dialog_driver.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using Mode = DbfTable::OpenMode;

// A name as the library holds it (the test sources are UTF-8).
std::string lib(const std::string& utf8) {
    // Expected values go through here too, so both sides of a comparison hold the same spelling.
    // Paths made with std::filesystem stay UTF-8 and are converted once, at the call that wants
    // library text.
    return pathFromUtf8(utf8);
}

// Every file and folder under `root`, as paths relative to it.
std::set<std::string> tree(const fs::path& root) {
    // Folders are entries as well, so a stray folder shows up just like a stray file. Only names
    // are gathered: a file rewritten in place leaves the set unchanged, which is why tests that
    // care about contents also compare bytes or read records.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.insert(fs::relative(e.path(), root).string());
    return out;
}

// Takes the set by value, so the caller's "before" stays as it was. A name already in the set adds
// nothing.
std::set<std::string> plus(std::set<std::string> s, std::initializer_list<std::string> more) {
    s.insert(more.begin(), more.end());
    return s;
}

// The order fixes the field numbers used below: 1 is NAAM, 2 is NOTITIE. The memo field is what
// gives each table a .DBT beside its .DBF.
const std::vector<DbfField> kFields = {{"NAAM", 'C', 10, 0}, {"NOTITIE", 'M', 10, 0}};

// A table with a memo field and three rows at `path` (UTF-8).
void makeTable(const fs::path& path) {
    // A failing ASSERT leaves only this helper, not the test that called it; the test then goes on
    // with whatever is on disk.
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(DbfTable::create(test::osPath(path.string()), kFields).ok()) << path;
    DbfTable t;
    ASSERT_TRUE(t.open(test::osPath(path.string()), Mode::Exclusive).ok());
    // Deliberately not alphabetical: record order is Piet, Anna, Jan, index order Anna, Jan, Piet,
    // so a read through an index can be told from a plain one. Record 2 is Anna, with "memo Anna".
    for (const char* name : {"Piet", "Anna", "Jan"}) {
        ASSERT_TRUE(t.append().ok());
        ASSERT_TRUE(t.fieldPut(1, Value(name)).ok());
        ASSERT_TRUE(t.fieldPut(2, Value(std::string("memo ") + name)).ok());
    }
    // Closed here because callers open the same table again, some of them exclusively.
    ASSERT_TRUE(t.close().ok());
}

// Reads the first field of each row in index order. It returns a value, so ASSERT cannot be used;
// after a failed open or SetIndex it carries on and the caller's comparison fails as well.
std::vector<std::string> namesInOrder(const fs::path& table, const fs::path& ntx) {
    DbServer s;
    EXPECT_TRUE(s.open(test::osPath(table.string()), Mode::ReadOnly).ok());
    EXPECT_TRUE(s.SetIndex(lib(ntx.string())));
    std::vector<std::string> out;
    for (s.goTop(); !s.eof(); s.skip(1)) out.push_back(AllTrim(s.fieldGet(1).asString()));
    return out;
}

// One Latin and one Cyrillic name, and a Latin folder: where a name is
// handed to the file system as library text, each gives a different fault.
struct Place {
    const char* folder;  // under the test's folder; "" for the folder itself
    const char* stem;
};
// The é of café is the single byte E9 in Windows-1252 but C3 A9 in UTF-8, so a name passed on
// unconverted is a different name on disk. Cyrillic letters have no Windows-1252 code at all and
// must survive the conversion in another way.
const Place kPlaces[] = {{"", "café"}, {"", "кириллица"}, {"Ærø", "Übung"}};

// Each case gets a folder of its own (case0, case1, case2), so tree() over it sees none of the
// files left by earlier rounds.
fs::path caseRoot(size_t i) {
    const fs::path root = test::tempDir() / ("case" + std::to_string(i));
    fs::create_directories(root);
    return root;
}

TEST(NonAsciiNames, MaakDbfCreatesTheTableAndItsMemoUnderTheirOwnNames) {
    const std::vector<FieldDesc> desc = {{"", "NAAM", {"C", 20, 0}}, {"", "NOTITIE", {"M", 10, 0}}};
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        const Place& p = kPlaces[i];
        SCOPED_TRACE(p.stem);
        const fs::path root = caseRoot(i), dir = root / p.folder;
        fs::create_directories(dir);
        // Taken after the folder is made, so that only what MaakDbf adds counts as new.
        const auto before = tree(root);
        // The name given to MaakDbf has no folder, so the working directory and the default folder
        // must be set up first. Both change with each round, hence the reset before the default is
        // determined again.
        test::CwdGuard cwd(dir);
        resetDefaultDbfDirForTests();
        DefaultDbfDir(true);
        const std::string file = lib(std::string(p.stem) + ".DBF");
        DbServer s;
        EXPECT_TRUE(s.MaakDbf(file, desc));
        EXPECT_TRUE(FileCurDir(file));
        // An empty folder adds nothing when joined: "" / "café.DBF" is "café.DBF", just as tree()
        // reports a file directly under root. With "Ærø" it becomes "Ærø/Übung.DBF".
        const fs::path rel = fs::path(p.folder);
        // The whole tree is compared, so a file written under a misspelled name fails the test
        // even when the right one exists too.
        EXPECT_EQ(tree(root), plus(before, {(rel / (std::string(p.stem) + ".DBF")).string(),
                                            (rel / (std::string(p.stem) + ".DBT")).string()}));
        EXPECT_FALSE(s.MaakDbf(file, desc));  // now it is there
        // Covers both calls: the refusal to create an existing table is told by the return value
        // alone, without a message box.
        EXPECT_TRUE(test::ui().boxes().empty());
    }
}

TEST(NonAsciiNames, DiskSizeAliasAndIndexListSpeakLibraryText) {
    const char* stems[] = {"café", "кириллица"};
    for (const char* stem : stems) {
        SCOPED_TRACE(stem);
        const fs::path table = test::tempDir() / (std::string(stem) + ".DBF");
        makeTable(table);
        const fs::path memo = test::tempDir() / (std::string(stem) + ".DBT");
        DbServer s;
        ASSERT_TRUE(s.open(test::osPath(table.string()), Mode::Shared).ok());
        // The size includes the memo file, so the .DBT must be found under its own name as well.
        EXPECT_EQ(s.DiskSize(), fs::file_size(table) + fs::file_size(memo));
        const std::string ntx = lib((test::tempDir() / (std::string(stem) + ".NTX")).string());
        ASSERT_TRUE(s.CreateIndex(ntx, "NAAM"));
        const Array list = s.IndexList();
        ASSERT_EQ(list.size(), 1u);
        // The third element of a list entry is the index file's path, expected back in exactly the
        // text that CreateIndex was given.
        EXPECT_EQ((*list[0].asArray())[2].asString(), ntx);
        EXPECT_TRUE(test::ui().boxes().empty());
    }
    // Letters already in capitals: only the spelling is at stake.
    const std::pair<const char*, const char*> aliases[] = {{"ÜBUNG.dbf", "ÜBUNG"},
                                                           {"КИРИЛЛИЦА.dbf", "КИРИЛЛИЦА"}};
    for (const auto& [file, alias] : aliases) {
        const fs::path table = test::tempDir() / file;
        makeTable(table);
        DbServer s;
        ASSERT_TRUE(s.open(test::osPath(table.string()), Mode::ReadOnly).ok());
        EXPECT_EQ(s.Alias(), lib(alias));
    }
}

TEST(NonAsciiNames, CreateIndexAndSetIndexWriteAndReadTheNamedFile) {
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        const Place& p = kPlaces[i];
        SCOPED_TRACE(p.stem);
        const fs::path root = caseRoot(i), dir = root / p.folder;
        const fs::path table = dir / (std::string(p.stem) + ".DBF");
        makeTable(table);
        const auto before = tree(root);
        const fs::path ntx = dir / (std::string(p.stem) + ".NTX");
        {
            // The scope ends the exclusive opening before namesInOrder opens the table again, so
            // the order below comes from the index file on disk and not from this server's state.
            DbServer s;
            ASSERT_TRUE(s.open(test::osPath(table.string()), Mode::Exclusive).ok());
            ASSERT_TRUE(s.CreateIndex(lib(ntx.string()), "NAAM")) << s.lastStatus().description();
        }
        EXPECT_EQ(tree(root), plus(before, {(fs::path(p.folder) / ntx.filename()).string()}));
        EXPECT_EQ(namesInOrder(table, ntx), (std::vector<std::string>{"Anna", "Jan", "Piet"}));
    }
}

TEST(NonAsciiNames, FailuresNameTheFileInLibraryText) {
    const fs::path table = test::tempDir() / "кириллица.DBF";
    makeTable(table);
    fs::remove(test::tempDir() / "кириллица.DBT");
    DbServer s;
    // The table still has its memo field, so without the .DBT the open must fail. The path goes in
    // through osPath, yet the message must come back in library text, naming both files without
    // their folder.
    const DbfStatus opened = s.open(test::osPath(table.string()), Mode::Shared);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.description(), lib("кириллица.DBF: memo file кириллица.DBT is missing"));

    const fs::path plain = test::tempDir() / "café.DBF";
    makeTable(plain);
    // The same server is used again: a failed open must leave it fit for the next one.
    ASSERT_TRUE(s.open(test::osPath(plain.string()), Mode::Shared).ok());
    const std::string ntx = lib((test::tempDir() / "Ærø" / "café.NTX").string());
    EXPECT_FALSE(s.CreateIndex(ntx, "NAAM"));  // no such folder
    // Looks only for the path, so the wording of the message is free, but the full name must
    // appear unbroken in library text.
    EXPECT_NE(s.lastStatus().description().find(ntx), std::string::npos)
        << s.lastStatus().description();
    EXPECT_FALSE(s.SetIndex(ntx));
    EXPECT_NE(s.lastStatus().description().find(ntx), std::string::npos)
        << s.lastStatus().description();
}

TEST(NonAsciiNames, CopyDbWritesTheTargetAndItsMemoUnderTheirOwnNames) {
    // The source name is plain ASCII, so only the target's spelling is at stake. One opening
    // serves all three copies.
    const fs::path source = test::tempDir() / "BRON" / "BRON.DBF";
    makeTable(source);
    DbServer s;
    ASSERT_TRUE(s.open(test::osPath(source.string()), Mode::Shared).ok());
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        const Place& p = kPlaces[i];
        SCOPED_TRACE(p.stem);
        const fs::path root = caseRoot(i), dir = root / p.folder;
        fs::create_directories(dir);
        const auto before = tree(root);
        const fs::path target = dir / (std::string(p.stem) + ".DBF");
        const DbfStatus copied = s.CopyDB(lib(target.string()));
        ASSERT_TRUE(copied) << copied.description();
        const fs::path rel(p.folder);
        EXPECT_EQ(tree(root), plus(before, {(rel / target.filename()).string(),
                                            (rel / (std::string(p.stem) + ".DBT")).string()}));
        DbServer copy;
        ASSERT_TRUE(copy.open(test::osPath(target.string()), Mode::ReadOnly).ok());
        EXPECT_EQ(copy.recCount(), 3u);
        // Reading the memo of record 2 shows that the copied .DBT really belongs to the copied
        // table; the file names alone would not prove that.
        ASSERT_TRUE(copy.goTo(2).ok());
        EXPECT_EQ(copy.fieldGet(2).asString(), "memo Anna");
    }
    // The table's own files stay refused when their names hold such letters.
    const fs::path own = test::tempDir() / "Ærø" / "кириллица.DBF";
    makeTable(own);
    DbServer o;
    ASSERT_TRUE(o.open(test::osPath(own.string()), Mode::Shared).ok());
    const auto before = tree(test::tempDir());
    // Both of the table's files count as "itself": a target that names its .DBT is refused just
    // like one that names its .DBF.
    for (const char* self : {"кириллица.DBF", "кириллица.DBT"}) {
        const DbfStatus refused = o.CopyDB(lib((own.parent_path() / self).string()));
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.description().find("cannot be copied onto itself"), std::string::npos)
            << refused.description();
    }
    EXPECT_EQ(tree(test::tempDir()), before);
}

// --- the browse window ------------------------------------------------------------------

TEST(NonAsciiNames, BrowseWindowOpensByNameAndThroughTheDialogAndGoesBack) {
    const fs::path dir = test::tempDir() / "Ærø";
    const fs::path table = dir / "кириллица.DBF";
    makeTable(table);
    {
        DbServer s;
        ASSERT_TRUE(s.open(test::osPath(table.string()), Mode::Exclusive).ok());
        // This createIndex takes a disk path and returns a status, unlike CreateIndex, which the
        // other tests hand library text.
        ASSERT_TRUE(s.createIndex(test::osPath(dir / "café.NTX"), "NAAM").ok());
    }
    {
        // No dialog answers are queued yet: given a path, the window has to open that table
        // without asking.
        frmBrowseData w(WindowPtr{}, Value(lib(table.string())));
        ASSERT_TRUE(w.isOpened());
        EXPECT_EQ(w.Caption(), lib(table.string()));
        EXPECT_EQ(w.Server()->recCount(), 3u);
        EXPECT_TRUE(test::ui().boxes().empty());
    }
    const fs::path sub = dir / "sub";
    fs::create_directories(sub);
    const auto before = tree(test::tempDir());
    test::CwdGuard cwd(dir);
    // The constructor asks its questions before it returns, so the answers are queued first and in
    // the order they are used: the table, read-only or not, then the index.
    test::ui().answerFile(lib(table.string()));
    test::ui().answerReadOnly(true);
    test::ui().answerFile(lib((dir / "café.NTX").string()));
    {
        frmBrowseData w(WindowPtr{}, Value("ALG"));
        ASSERT_TRUE(w.isOpened());
        // The caption shows the table with its full path but the index by file name only. Anna as
        // current record proves that the index is in use, since the first record in the table is
        // Piet.
        EXPECT_EQ(w.Caption(), lib(table.string()) + " (Index " + lib("café.NTX") + ")");
        EXPECT_EQ(w.Server()->IndexOrd(), 1u);
        EXPECT_EQ(AllTrim(w.Server()->fieldGet(1).asString()), "Anna");
        EXPECT_TRUE(test::ui().boxes().empty());
        const auto dialogs = test::ui().callsOf(UiCall::Kind::FileDialog);
        ASSERT_EQ(dialogs.size(), 2u);
        // The index dialog filters on the first two letters of the table's name, counted as
        // letters: "кириллица" gives "ки*.ntx". Two bytes of UTF-8 would be no more than "к".
        EXPECT_EQ(dialogs[1].labels, std::vector<std::string>{lib("ки") + "*.ntx"});
        // Moves away first, so that the check after close() can tell a restored folder from one
        // that was never left.
        fs::current_path(sub);
        w.close();
        EXPECT_EQ(fs::current_path(), dir);
    }
    EXPECT_EQ(tree(test::tempDir()), before);
}

TEST(NonAsciiNames, BrowseSaveAsWritesTheChosenNameAndRefusesTheTableItself) {
    const fs::path dir = test::tempDir() / "Ærø";
    const fs::path table = dir / "café.DBF";
    makeTable(table);
    auto s = std::make_shared<DbServer>();
    ASSERT_TRUE(s->open(test::osPath(table.string()), Mode::Shared).ok());
    auto w = std::make_unique<frmBrowseData>(WindowPtr(), s, "");
    w->show();
    const char* stems[] = {"Übung", "кириллица"};
    for (const char* stem : stems) {
        SCOPED_TRACE(stem);
        const auto before = tree(test::tempDir());
        const fs::path target = dir / (std::string(stem) + ".DBF");
        // Both answers must be waiting before BrowseOpslaan runs: the file dialog takes the first,
        // the message box that reports the result takes the second.
        test::ui().answerFile(lib(target.string()));
        test::ui().answerBox(IDOK);
        w->BrowseOpslaan();
        EXPECT_EQ(test::ui().boxes().back().text,
                  "Bestand opgeslagen onder de naam " + lib(target.string()));
        EXPECT_EQ(tree(test::tempDir()),
                  plus(before, {(fs::path("Ærø") / target.filename()).string(),
                                (fs::path("Ærø") / (std::string(stem) + ".DBT")).string()}));
    }
    const auto before = tree(test::tempDir());
    // Overwriting the table with itself would leave the same file names, so the bytes are kept for
    // comparison too.
    const std::string tableBytes = test::readFile(table);
    test::ui().answerFile(lib(table.string()));
    test::ui().answerBox(IDOK);
    w->BrowseOpslaan();
    EXPECT_EQ(test::ui().boxes().back().text, "Bestand " + lib(table.string()) +
                                                  " is het geopende bestand zelf en wordt niet "
                                                  "overschreven.");
    EXPECT_EQ(tree(test::tempDir()), before);
    EXPECT_EQ(test::readFile(table), tableBytes);
}

// "Save as" over a table whose name on disk is not UTF-8 (Latin-1), picked in
// the real file dialog, which shows it with U+FFFD: the choice is refused
// with a warning; no table is written under that other name and the old one
// stays as it was.
TEST(NonAsciiNames, BrowseSaveAsOverANameThatIsNotUtf8IsRefused) {
    const fs::path dir = test::tempDir() / "oud";
    const fs::path table = dir / "t.DBF";
    makeTable(table);
    // E9 is é in Latin-1, but followed by a plain "." it is not valid UTF-8, so this name cannot
    // be turned into text and back without loss.
    const fs::path old = test::writeFile(dir / "old\xE9.DBF", "an old table");
    auto s = std::make_shared<DbServer>();
    ASSERT_TRUE(s->open(test::osPath(table.string()), Mode::Shared).ok());
    auto w = std::make_unique<frmBrowseData>(WindowPtr(), s, "");
    w->show();
    const auto before = tree(test::tempDir());
    // Emptied so that the last check of this test, no calls recorded, speaks only of what follows.
    test::ui().clear();

    // The real Qt service takes over for the dialog. The recording one is held here and must be
    // put back before test::ui() is used again.
    std::unique_ptr<UiService> recording = setUi(std::make_unique<QtUi>());
    const QString shown =
        QString::fromStdString(dir.string()) + "/old" + QChar(QChar::ReplacementCharacter) + ".DBF";
    QString warning;
    {
        // The driver has to exist before BrowseOpslaan, which returns only after the dialog and
        // the warning are dealt with. The warning's text is copied out before the driver goes out
        // of scope.
        test::FileDialogDriver driver(shown);
        test::CwdGuard here(dir);
        w->BrowseOpslaan();
        warning = driver.boxText();
    }
    setUi(std::move(recording));

    EXPECT_TRUE(warning.startsWith("Bestand " + shown + " kan niet gekozen worden"))
        << warning.toStdString();
    EXPECT_EQ(tree(test::tempDir()), before);
    EXPECT_EQ(test::readFile(old), "an old table");
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST(NonAsciiNames, DbfFileStatusFindsTheMemoFileIgnoringCase) {
    const char* stems[] = {"café", "кириллица"};
    for (const char* stem : stems) {
        SCOPED_TRACE(stem);
        const fs::path table = test::tempDir() / (std::string(stem) + ".DBF");
        makeTable(table);
        // Only the case of the extension changes. On a case-sensitive disk the name ending in .DBT
        // is then gone, so the memo file can be found only by comparing names without regard to
        // case.
        fs::rename(test::tempDir() / (std::string(stem) + ".DBT"),
                   test::tempDir() / (std::string(stem) + ".dbt"));
        EXPECT_EQ(DbfFileStatus(lib(table.string())), "");
    }
}

// --- rebuilding index files -----------------------------------------------------------

class NonAsciiReindex : public ::testing::Test {
protected:
    // The variable is set before configDir() is asked, so that the settings are read and written
    // under the test's own folder. The reload drops values the shared Settings object still holds
    // from an earlier test.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (test::tempDir() / "config").c_str(), 1);
        fs::create_directories(fs::path(Settings::configDir()));
        Settings::instance().reload();
    }
    // The exclusive setting outlives a test, so it is switched off for the next one.
    void TearDown() override { SetExclusive(false); }
    static void setMemoList(const std::string& memo) {
        // Each call replaces the whole file. The stream is a temporary, closed at the end of the
        // statement, so the text is on disk before the reload reads it. The list is written in
        // UTF-8, without lib().
        std::ofstream(fs::path(Settings::configDir()) / "zorv.ini")
            << "[Dbf]\nMemoList=" << memo << "\nPackList=\n";
        Settings::instance().reload();
    }
    // One definition: table, index file and key. The names carry no folder, so the tests below set
    // the working directory before they rebuild.
    static Array defs(const std::string& table, const std::string& ntx) {
        return {Value::array({Value(lib(table)), Value(lib(ntx)), Value("NAAM")})};
    }
};

TEST_F(NonAsciiReindex, MaakIndexRebuildsInItsFolderUnderTheIndexName) {
    struct Case {
        const char* folder;
        const char* table;
        const char* ntx;
    } cases[] = {{"Ærø", "café.DBF", "Übung.NTX"}, {"data", "кириллица.DBF", "кириллица.NTX"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const fs::path dir = test::tempDir() / c.folder;
        makeTable(dir / c.table);
        // The old index holds no more than the text "oud". An unchanged tree with a readable index
        // afterwards means that it was replaced under its own name, with no temporary file left
        // behind.
        test::writeFile(dir / c.ntx, "oud");
        const auto before = tree(test::tempDir());
        test::CwdGuard cwd(dir);
        DbServer s;
        s.MaakIndex("ALL", {lib(c.ntx)}, defs(c.table, c.ntx), true);
        EXPECT_TRUE(test::ui().boxes().empty());
        EXPECT_EQ(tree(test::tempDir()), before);
        EXPECT_EQ(namesInOrder(dir / c.table, dir / c.ntx),
                  (std::vector<std::string>{"Anna", "Jan", "Piet"}));
    }
}

TEST_F(NonAsciiReindex, MaakIndexKeepsTheOldIndexWhenItsTableCannotBeRebuilt) {
    const fs::path dir = test::tempDir() / "Ærø";
    makeTable(dir / "café.DBF");
    // No memo field, but on the memo list: the rebuild passes it over for
    // want of één.DBT, though the table itself opens.
    ASSERT_TRUE(DbfTable::create(test::osPath(dir / "één.DBF"), {{"NAAM", 'C', 10, 0}}).ok());
    test::CwdGuard cwd(dir);
    // Three reasons to leave the index alone. Only the table that is in use gives a warning; the
    // missing memo file and the table that was not selected pass silently. "|ÉÉN.DBF|" must match
    // één.DBF, so case is ignored for letters outside ASCII too.
    struct Case {
        const char* what;
        const char* which;
        const char* table;
        const char* memoList;
        bool held;     // another opener holds the table
        bool warning;  // the rebuild warns that it cannot open the table
    } cases[] = {
        {"held by another opener", "ALL", "café.DBF", "", true, true},
        {"its memo file on the list is missing", "ALL", "één.DBF", "|ÉÉN.DBF|", false, false},
        {"not selected", "ANDERE.DBF", "café.DBF", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ui().clear();
        setMemoList(c.memoList);
        // Written anew each round, so damage done in one case cannot pass for the outcome of the
        // next.
        test::writeFile(dir / "Übung.NTX", "oud");
        // Declared outside the if so that the table stays held during MaakIndex; inside the braces
        // it would be closed at once.
        DbfTable other;
        if (c.held) {
            ASSERT_TRUE(other.open(test::osPath(dir / c.table), Mode::Shared).ok());
        }
        // Queued only where a box is expected; the count at the end of the round checks that
        // exactly that many appeared.
        if (c.warning) test::ui().answerBox(IDOK);
        const auto before = tree(test::tempDir());
        DbServer s;
        s.MaakIndex(c.which, {lib("Übung.NTX")}, defs(c.table, "Übung.NTX"), true);
        EXPECT_EQ(test::readFile(dir / "Übung.NTX"), "oud");
        EXPECT_EQ(tree(test::tempDir()), before);
        EXPECT_EQ(test::ui().boxes().size(), c.warning ? 1u : 0u);
    }
}

TEST_F(NonAsciiReindex, TheMemoFileOfAListedTableIsFoundIgnoringCase) {
    const fs::path dir = test::tempDir() / "Ærø";
    makeTable(dir / "Übung.DBF");
    fs::rename(dir / "Übung.DBT", dir / "Übung.dbt");
    // Case differs twice: the list says ÜBUNG.DBF for Übung.DBF, and the memo file ends in .dbt.
    // Both must match, or the table would be passed over and no index written.
    setMemoList("|ÜBUNG.DBF|");
    test::CwdGuard cwd(dir);
    const auto before = tree(test::tempDir());
    // No index file exists beforehand, so here, unlike in the rebuilds above, it must appear as
    // the one new name in the tree.
    EXPECT_TRUE(MaakIndexFile("ALL", defs("Übung.DBF", "Übung.NTX")));
    EXPECT_EQ(tree(test::tempDir()), plus(before, {"Ærø/Übung.NTX"}));
    EXPECT_TRUE(test::ui().boxes().empty());
}

}  // namespace
}  // namespace zorv
