/*
 * Implements the table server's own operations on top of DbfTable: field lookup, records as
 * arrays, table creation, waits for locks and index lists. The waiting methods hand their
 * operation to waitFor, which tries once and turns to retryForFiveSeconds only on a lock conflict.
 * Paths are converted to UTF-8 on their way to the table layer and back again when read from it.
 * The bool methods reduce a DbfStatus to true or false, and several also show a message.
 */
#include "lib/dbf/db_server.h"

#include <sys/stat.h>

#include <chrono>
#include <functional>

#include "lib/dbf/dbf_files.h"
#include "lib/dialogs/question.h"
#include "lib/dialogs/status_lines.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/out_file.h"
#include "lib/general/paths.h"
#include "lib/general/text_parts.h"
#include "lib/general/times.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {

namespace {

// Tries again in short slices while the stopwatch shows at most 5 seconds;
// windows keep painting, but user input waits until the wait is over.  The
// last result.
DbfStatus retryForFiveSeconds(const std::function<DbfStatus()>& attempt) {
    // Starts as a lock conflict so that the loop condition lets the first attempt run.
    DbfStatus result = DbfStatus::lockConflict({});
    TijdsDuur("START");
    while (!result && result.isLockConflict() && TijdsDuur() <= 5.0) {
        result = attempt();
        // The pause comes only after another conflict, so a success or a different failure returns
        // without delay. Without the sleep the loop would spin at full speed.
        if (!result && result.isLockConflict()) {
            sleepFor(std::chrono::milliseconds(10));
            ui().pumpEventsWithoutInput();
        }
    }
    return result;
}

// The wait frame of the wait operations.  Only a lock held by another user is
// waited for; any other failure (a read-only table, no record) ends it at once.
bool waitFor(const std::function<DbfStatus()>& attempt, std::string_view waitText, bool trace) {
    // The first attempt comes before the wait text, so an operation that succeeds at once leaves
    // the status line alone.
    const DbfStatus first = attempt();
    if (first) return true;
    if (!first.isLockConflict()) return false;
    if (trace) ToonMelding("SU", waitText);
    ToonStatus(waitText);
    const bool ok = bool(retryForFiveSeconds(attempt));
    ToonStatus("");
    return ok;
}

}  // namespace

// Name and type are compared in capitals, and the type as a whole: "n" finds a field of type N,
// but "NUM" finds nothing. The result counts from 1, as fieldGet and fieldPut do, which leaves 0
// free for "not found".
int DbServer::VeldNr(std::string_view cName, std::string_view cType, int nLen) const {
    const std::string name = Upper(cName), type = Upper(cType);
    const auto& list = fields();
    for (size_t i = 0; i < list.size(); ++i) {
        if (Upper(list[i].name) == name && std::string(1, list[i].type) == type &&
            (nLen == 0 || list[i].length == nLen))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// The type letter stored in front of each value is what Array2Record checks before it writes the
// value back.
Array DbServer::Record2Array() const {
    Array record;
    for (int i = 1; i <= fieldCount(); ++i)
        record.push_back(Value::array({Value(std::string(1, fields()[i - 1].type)), fieldGet(i)}));
    return record;
}

bool DbServer::Array2Record(const Array& aRecord) {
    // A different field count stops the copy before a single write. Later mismatches skip only
    // their own field, so a false result can still leave a partly written record.
    if (static_cast<int>(aRecord.size()) != fieldCount()) {
        ToonMelding("I", "Struktuur van bestand en record-info is niet gelijk.");
        return false;
    }
    bool all = true;
    for (int i = 1; i <= fieldCount(); ++i) {
        const Value& element = aRecord[i - 1];
        const ArrayPtr pair = element.isArray() ? element.asArray() : nullptr;
        // The tests run from left to right: the element must be an array of at least two values
        // before its first one is read as a string.
        const bool match = pair && pair->size() >= 2 && (*pair)[0].isString() &&
                           (*pair)[0].asString() == std::string(1, fields()[i - 1].type);
        if (match) {
            const DbfStatus written = fieldPut(i, (*pair)[1]);
            if (!written) {
                ToonMelding("SU",
                            "Veld " + NTrim(i) + " is niet geschreven.<.>" + written.description());
                all = false;
            }
        } else {
            ToonMelding("I", "Struktuur van veld " + NTrim(i) +
                                 " in bestand en record-info is niet gelijk.");
            all = false;
        }
    }
    return all;
}

uint64_t DbServer::DiskSize() const {
    uint64_t size = FileSize(pathFromUtf8(path()));
    // A table without a memo file has an empty memo path and counts with its own size only.
    const std::string memo = pathFromUtf8(memoPath());
    if (!memo.empty() && fileExists(memo)) size += FileSize(memo);
    return size;
}

std::string DbServer::ConcurrecnyControlText() const {
    switch (concurrency_) {
        case ccNone:
            return "ccNone";
        case ccOptimistic:
            return "ccOptimistic";
        case ccStable:
            return "ccStable";
        case ccRepeatable:
            return "ccRepeatable";
        case ccFile:
            return "ccFile";
        default:
            return "??  " + NTrim(concurrency_);
    }
}

// Checks for an existing table, then for write access, and only then creates. An existing table
// and a failed creation both return false, so the result alone does not tell them apart.
bool DbServer::MaakDbf(std::string_view cFile, const std::vector<FieldDesc>& aFieldDesc,
                       std::string_view cDriver) {
    (void)cDriver;  // one table driver here
    const std::string file(cFile);
    // A name equal to its own file part carries no path and is placed in the current directory:
    // "KLANT.DBF" is bare, "data/KLANT.DBF" is used as given.
    const bool bare = LeesAlleenFileNm(file) == file;
    const std::string target = bare ? CurDriveDir() + file : file;
    if (bare ? FileCurDir(file) : fileExists(target)) return false;
    if (bare) {
        struct stat st {};
        if (os::stat(pathToUtf8(target), &st) == 0) return false;  // a folder of that name
    }

    if (!IsDirWritable(CurDriveDir())) {
        const std::string ending =
            IsDefaultDbfDir()
                ? "<.><.>U heeft geen schrijfrechten in deze map. Deze situatie kan onbedoeld zijn "
                  "ontstaan en "
                  "leiden tot een ongewenst effekt.<.>Gelieve dit te melden bij de programmeur."
                : "<.><.>U heeft geen schrijfrechten in deze map en dit is niet de standaard "
                  "data-map. Deze "
                  "situatie kan onbedoeld zijn ontstaan en leiden tot een ongewenst "
                  "effekt.<.>Gelieve dit te "
                  "melden bij de programmeur.";
        ToonMelding("W", "WAARSCHUWING:<.><.>" + file + " zou moeten worden gemaakt in " +
                             CurDriveDir() + ending);
        return false;
    }
    ToonStatus("Bestand " + file + " wordt gemaakt ...");

    // Each row is {name, type, length, decimals}, the form handed to createFromStruct and shown in
    // the closing message.
    Array structure;
    for (const auto& f : aFieldDesc)
        structure.push_back(Value::array({Value(f.name), Value(f.spec.ValType()),
                                          Value(f.spec.Length()), Value(f.spec.Decimals())}));

    if (bare) {
        if (!IsDefaultDbfDir())
            ToonMelding(
                "W",
                "WAARSCHUWING:<.><.>" + file + " wordt direkt na deze melding gemaakt in " +
                    CurDriveDir() +
                    "<.><.>Dit is niet de standaard data-map. Deze situatie kan onbedoeld zijn "
                    "ontstaan en leiden tot een ongewenst effekt.<.>Gelieve dit te melden bij de "
                    "programmeur.");
    } else {
        ToonMelding(
            "SU", "MaakDbf wordt geacht te worden aangeroepen zonder pad. Nu is aanroep MaakDbf(" +
                      file + ",aFieldDesc,cDriver)");
    }
    // The hook runs after the checks, so it is not called for a table that exists or a folder that
    // refuses writes. It has already run if the creation below fails.
    MaakDbfLog(file);

    // Creation is tried again however it fails, as a busy folder may free up.
    bool created = false;
    TijdsDuur("START");
    // A lasting failure therefore holds the caller for the full five seconds.
    while (!created && TijdsDuur() <= 5.0) {
        created = bool(DbfTable::createFromStruct(pathToUtf8(target), structure));
        if (!created) {
            sleepFor(std::chrono::milliseconds(10));
            ui().pumpEventsWithoutInput();
        }
    }
    if (created) {
        ToonMelding("VRT-SU DBF bestand gemaakt",
                    bare ? file + " gemaakt in " + CurDriveDir() + " wegens afwezigheid."
                         : file + " gemaakt.<.><.>De volgende velden zijn gemaakt<.><.>" +
                               Array2String(Value(structure)));
    }
    ToonStatus("");
    return created;
}

std::string DbServer::creationNote(std::string_view cFile) {
    const std::string file(cFile);
    const std::string here = CurDriveDir();
    // The current directory is looked for in the name without regard to case, and put in front
    // only when absent. With "/data/" as directory, "KLANT.DBF" becomes "/data/KLANT.DBF", while
    // "/DATA/klant.dbf" stays as it is.
    const bool holdsDir = Upper(file).find(Upper(here)) != std::string::npos;
    return std::string(40, '=') + "\r\n" + DToC(Today()) + " " + Time() + "\r\n" +
           (holdsDir ? file : here + file) + "\r\n\r\n" + LeesPrgStack();
}

void DbServer::MaakDbfLog(std::string_view cFile) {
    (void)creationNote(cFile);  // kept nowhere
}

void DbServer::PreInit() {
    ToonMelding("SU", "Aanroep van PreInit() in DBServer moet in SUB-CLASS opgevangen worden.");
}

bool DbServer::WachtAppend(std::optional<bool> lRelease) {
    const bool release = lRelease.value_or(true);
    // Taken before the append because the closing trace shows the record count from before and
    // after.
    const uint32_t before = recCount();
    const bool ok =
        waitFor([&] { return append(release); }, "Wachten op vrijgave tbv toevoegen ...", true);
    ToonMelding("SU-", "WachtAppend() aangeroepen.<.>Nu " + NTrim(recCount()) + ", bij start " +
                           NTrim(before) + " records aanwezig.");
    return ok;
}

bool DbServer::WachtFLock() {
    // Pending changes are written while the old locks still stand, and those locks are given up
    // before the new one is asked for. Only the lock itself is tried again, not these two steps.
    commit();
    unlock();
    return waitFor([&] { return fLock(); }, "Wachten op vrijgave tbv gegevensblokkade ...", true);
}

bool DbServer::WachtRLock(uint32_t nRecNo) {
    commit();
    unlock();
    // The move happens once, ahead of the lock attempts; with 0 the record the table stands on is
    // locked.
    if (nRecNo != 0) goTo(nRecNo);
    return waitFor([&] { return rLock(); }, "Wachten op vrijgave tbv bestandsblokkade ...", true);
}

bool DbServer::WachtDelete() {
    // The number is kept because skip leaves the record; going away and back makes the table read
    // it again.
    const uint32_t current = recNo();
    skip();
    bool ok = false;
    // When the return fails the table may stand on another record, so nothing is deleted.
    if (!goTo(current)) {
        ToonMelding("SU", "Niet terug op te verwijderen record.");
    } else {
        ok = waitFor([&] { return deleteRecord(); }, "Wachten op vrijgave tbv verwijderen ...",
                     false);
    }
    ToonMelding("SU-", "WachtDelete() aangeroepen.");
    return ok;
}

bool DbServer::CreateIndex(std::string_view cFile, std::string_view cKey, bool lUnique) {
    // Only the path is converted; the key expression goes through unchanged.
    return createIndex(pathToUtf8(cFile), cKey, lUnique).ok();
}

bool DbServer::SetIndex(std::string_view cFile) {
    return setIndex(pathToUtf8(cFile)).ok();
}

bool DbServer::SetFilter(std::string_view cFilter) {
    // An empty text means "no filter" and never reaches setFilter.
    if (cFilter.empty()) return ClearFilter();
    return setFilter(cFilter).ok();
}

Array DbServer::IndexList() const {
    Array list;
    // Orders count from 1, since 0 is the natural order and has no file.
    for (int n = 1; n <= indexCount(); ++n) {
        const std::string path = pathFromUtf8(indexPath(n));
        std::string name = path.substr(
            path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        // "/data/klant.ntx" gives the name KLANT. A dot in first place does not start an
        // extension, so ".ntx" keeps its whole name.
        if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
            name.resize(dot);
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        list.push_back(Value::array({Value(name), Value(indexKey(n)), Value(path)}));
    }
    return list;
}

}  // namespace zorv
