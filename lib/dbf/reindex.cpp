/*
 * Rebuilds index files from rows that give a table, an index file and a key expression.
 * MaakIndexFile walks the rows with a progress window, opens each run of rows for one table once
 * and creates the indexes of that run. DbServer::MaakIndex decides whether a rebuild is needed,
 * deletes old index files that the rebuild can reach, and then calls it. Both work on the current
 * folder, and lists in the settings say which tables need a memo file and which are packed first.
 */
#include "lib/dbf/reindex.h"

#include <dirent.h>

#include <memory>
#include <string>

#include "lib/dbf/db_server.h"
#include "lib/dialogs/progress_window.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/dbf/exclusive_setting.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace zorv {

namespace {

std::string upper(std::string_view s) {
    return Upper(s);
}

// A short row or a cell that is no text gives an empty text, so callers need no check of their
// own.
std::string cell(const Array& row, size_t i) {
    return i < row.size() && row[i].isString() ? row[i].asString() : std::string();
}

// Whether a file of this name, ignoring case, is in the working folder.
bool existsIgnoringCase(const std::string& name) {
    // The direct test is tried first; the folder is read only when it fails, to find a name that
    // differs in case. The directory handle is closed on both returns.
    if (FileCurDir(name)) return true;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(os::opendir(pathToUtf8(".")), ::closedir);
    if (!dir) return false;
    const std::string wanted = Upper(name);
    while (const auto e = os::readdir(dir.get()))
        if (Upper(pathFromUtf8(e->name)) == wanted) return true;
    return false;
}

// A list of table names between bars ("|A.DBF|B.DBF|"), in capitals.
std::string tableList(const char* key) {
    return upper(Settings::instance().value("Dbf", key));
}

// Whether `which` (in capitals) selects the rows of this table.
bool selects(const std::string& which, const std::string& table) {
    const std::string tableUp = upper(table);
    // The match works both ways. `which` may be a part of "KLANT.DBF/ALL/", as "ALL", "KLANT" or
    // an empty text are, or it may be a longer list that holds the table name, such as
    // "KLANT.DBF,ORDER.DBF".
    return (tableUp + "/ALL/").find(which) != std::string::npos ||
           (!tableUp.empty() && which.find(tableUp) != std::string::npos);
}

// The memo file a table on the memo list needs first; "" when none.
std::string neededMemo(const std::string& table, const std::string& memoList) {
    if (table.empty() || memoList.find(upper(table)) == std::string::npos) return {};
    // "KLANT.DBF" gives "KLANT.DBT" whatever the case of the extension; a name without ".DBF" is
    // kept whole and gets ".DBT" added.
    return table.substr(0, upper(table).find(".DBF")) + ".DBT";
}

// Whether the rebuild will reach index file `file`: a row that `which`
// selects names it, and its table (with a needed memo file) opens.
bool rebuildReaches(const std::string& file, const std::string& which, const Array& defs) {
    const std::string memoList = tableList("MemoList");
    for (const Value& v : defs) {
        if (!v.isArray()) continue;
        const Array& row = *v.asArray();
        const std::string table = cell(row, 0);
        // An index file may be named in more than one row; a row that does not qualify only moves
        // the search on to the next.
        if (upper(cell(row, 1)) != upper(file) || !selects(which, table)) continue;
        const std::string memo = neededMemo(table, memoList);
        if (!memo.empty() && !existsIgnoringCase(memo)) continue;
        // Tries the exclusive open that the rebuild will need. A table in use elsewhere fails
        // here, and its old index is then kept.
        DbfTable probe;
        if (probe.open(pathToUtf8(CurDriveDir() + table), DbfTable::OpenMode::Exclusive))
            return true;
    }
    return false;
}

// Switches the exclusive-open setting on and, on every way out, off.
struct ExclusiveRun {
    ExclusiveRun() { SetExclusive(true); }
    ~ExclusiveRun() { SetExclusive(false); }
};

}  // namespace

bool MaakIndexFile(std::string_view cWhich, const Array& aDefs, std::string_view cMode) {
    frmVoortgang progress(AlgShellWindow());
    progress.ZetInhoud("Capt", "Herindexeren bestanden");
    progress.ZetInhoud("ML", "Sorterings info zetten");
    progress.show();
    // A named object, so that the setting holds until the function returns; a temporary would
    // switch it off again at once.
    const ExclusiveRun exclusive;
    const bool test = TestVersie();
    const std::string which = upper(cWhich);
    const std::string memoList = tableList("MemoList");
    const std::string packList = tableList("PackList");
    const std::string dir = CurDriveDir();
    // Failed keeps later rows of the same table from trying the open and reporting it again.
    // NotOpened lets each following row try.
    enum class State { NotOpened, Opened, Failed };
    State state = State::NotOpened;
    std::unique_ptr<DbServer> server;
    std::string previous;
    std::string memo;
    bool previousSet = false;
    bool result = true;

    for (const Value& v : aDefs) {
        if (!v.isArray()) continue;
        const Array& row = *v.asArray();
        const std::string table = cell(row, 0);
        const std::string file = cell(row, 1);
        const std::string key = cell(row, 2);
        // The table is opened once per run of equal names, so rows of one table belong together; a
        // table that comes back later is opened, and packed, again. previousSet makes the first
        // row count as a change even when its table name is empty.
        if (!previousSet || table != previous) {
            server.reset();
            previous = table;
            previousSet = true;
            memo = neededMemo(table, memoList);
            progress.ZetInhoud("SL", "Sorteringen voor " + table);
            state = State::NotOpened;
        }
        const std::string tableUp = upper(table);
        if (!selects(which, table)) {
            if (test) progress.ZetInhoud("ML+", "SU: Overslaan " + table + " bestand " + file);
            continue;
        }
        if (state == State::NotOpened) {
            // A missing table is reported only when a particular selection was asked for, as "ALL"
            // may name tables this folder does not have. Neither this nor a missing memo file
            // changes result.
            if (!FileCurDir(table)) {
                if (which != "ALL")
                    ToonMelding("W", "Bestand " + table +
                                         " bestaat niet terwijl deze index gemaakt moet worden.");
            } else if (memo.empty() || existsIgnoringCase(memo)) {
                progress.ZetInhoud("ML+", "Sortering voor " + table + " wordt gemaakt");
                server = std::make_unique<DbServer>();
                const DbfStatus s = server->open(pathToUtf8(dir + table));
                if (s) {
                    // Packing comes before the indexes are made because it renumbers records, and
                    // index entries refer to record numbers. If it fails, there is a warning and
                    // indexing goes on.
                    if (packList.find(tableUp) != std::string::npos && !server->pack())
                        ToonMelding("W", "In het bestand " + table +
                                             " kunnen onnodige gegevens niet worden verwijderd");
                    state = State::Opened;
                } else {
                    const std::string text =
                        "Bestand " + table +
                        " kan niet worden geopend voor herindexeren. Sluit alle vensters en "
                        "tracht opnieuw te indexeren.";
                    // The test version shows the cause as well and ignores "ERROR" in cMode;
                    // result becomes false whether or not a message appears.
                    if (test)
                        ToonMelding("SU", text + "<.><.>" + s.description());
                    else if (upper(cMode).find("ERROR") == std::string::npos)
                        ToonMelding("W", text);
                    server.reset();
                    result = false;
                    state = State::Failed;
                }
            }
        }
        if (state == State::Opened) {
            // A failed index makes the result false, but the remaining rows are still handled.
            if (server->CreateIndex(dir + file, key, false)) {
                progress.ZetInhoud("ML+", "  * " + file);
            } else {
                if (test)
                    ToonMelding("SU", "Index bestand " + file + " voor " + table +
                                          "<.>kan niet worden gemaakt in " + dir + "<.>obv key " +
                                          key);
                else
                    ToonMelding("W", "Index bestand " + file + " kan niet worden gemaakt in " +
                                         dir + " obv key " + key + " !!!");
                progress.ZetInhoud("ML+", "  * " + file + " kan niet gemaakt worden in " + dir);
                result = false;
            }
        }
    }
    // Closes the last table while the exclusive setting is still on; that is switched off only on
    // return.
    server.reset();
    progress.Einde();
    return result;
}

DbServer& DbServer::MaakIndex(std::string_view cWhich, const std::vector<std::string>& aIndexFiles,
                              const Array& aIndexDefs, bool lForce) {
    // Without lForce, one missing file is enough to start the rebuild, which then covers every row
    // that cWhich selects and not just the missing file.
    bool rebuild = lForce;
    for (const std::string& f : aIndexFiles)
        if (!FileCurDir(f)) rebuild = true;
    if (!rebuild) return *this;
    // An old index goes only when its rebuild can start: else it stays.
    const std::string which = upper(cWhich);
    for (const std::string& f : aIndexFiles) {
        // A file that is already missing needs no delete and is left to the rebuild.
        if (!FileCurDir(f)) continue;
        if (!rebuildReaches(f, which, aIndexDefs))
            ToonMelding("SU", "Bestand " + f + " blijft staan: het wordt nu niet opnieuw gemaakt.");
        else if (!FileDel(f))
            ToonMelding("SU", "Bestand " + f + " niet kunnen verwijderen !!");
    }
    // The return value is not used: outside the test version the files themselves are checked
    // afterwards, which also catches an index that no row names.
    MaakIndexFile(cWhich, aIndexDefs);
    if (!TestVersie())
        for (const std::string& f : aIndexFiles)
            if (!FileCurDir(f)) ToonMelding("W", "Bestand " + f + " niet gemaakt!!");
    return *this;
}

}  // namespace zorv
