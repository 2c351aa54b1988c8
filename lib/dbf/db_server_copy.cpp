/*
 * Copies the records a table shows into a new table, and derives the file names this needs. CopyDB
 * fills a temporary table in the target's own directory, puts the source back on its record, and
 * then renames the memo file and the table over the target. Once the temporary names are set,
 * TempFiles deletes those files on each failing return; after both renames its list is emptied.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/dbf/db_server.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

// The file name of a path, and its name without the extension.
std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string stemOf(const std::string& path) {
    const std::string name = fileNameOf(path);
    // Only the last dot counts, and not in first place: "a.b.dbf" gives "a.b", ".dbf" stays whole.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The memo file name that goes with a table name: DBT in the case of its extension.
std::string memoNameFor(const std::string& table) {
    const std::string name = fileNameOf(table);
    const size_t dot = name.find_last_of('.');
    const bool hasExt = dot != std::string::npos && dot != 0;
    // The last letter of the extension decides the case: "klant.dbf" gives "klant.dbt",
    // "KLANT.DBF" gives "KLANT.DBT", and "klant" without extension gives "klant.DBT".
    const bool lower =
        hasExt && dot + 1 < name.size() && std::islower(static_cast<unsigned char>(name.back()));
    return table.substr(0, table.size() - (hasExt ? name.size() - dot : 0)) +
           (lower ? ".dbt" : ".DBT");
}

bool sameFile(const std::string& a, const OsPath& b) {
    return os::same_file(pathToUtf8(a), b);
}

// Removes the files it holds unless released.
struct TempFiles {
    std::vector<OsPath> paths;
    ~TempFiles() {
        // A table without memo fields leaves no memo file behind; unlink then simply fails and the
        // result is ignored.
        for (const OsPath& p : paths) os::unlink(p);
    }
};

}  // namespace

std::string DbServer::Alias() const {
    std::string name = stemOf(pathFromUtf8(path()));
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

DbfStatus DbServer::CopyDB(const std::string& cTarget) {
    if (!isOpen()) return DbfStatus::failure("the table is not open");
    const std::string& target = cTarget;
    if (fileNameOf(target).empty()) return DbfStatus::failure(cTarget + ": no file name");
    // Target and target memo are each held against both source files, because the renames at the
    // end would replace whichever one matched.
    if (sameFile(target, path()) || sameFile(target, memoPath()) ||
        (!memoPath().empty() && sameFile(memoNameFor(target), memoPath())) ||
        sameFile(memoNameFor(target), path()))
        return DbfStatus::failure(cTarget + ": the table cannot be copied onto itself");

    // The temporary file shares the target's directory because rename works only within one file
    // system. The process id keeps two programs apart: "data/klant.dbf" in process 123 gives
    // "data/.klant.copy123.dbf".
    const std::string dir = target.substr(0, target.size() - fileNameOf(target).size());
    const std::string temp =
        dir + "." + stemOf(target) + ".copy" + std::to_string(::getpid()) + ".dbf";
    TempFiles cleanup{{pathToUtf8(temp), pathToUtf8(memoNameFor(temp))}};
    DbfStatus s = DbfTable::create(pathToUtf8(temp), fields());
    if (!s) return s;

    // Both are read before goTop moves the table. At the end of the file there is no record to
    // return to, so that state is rebuilt by stepping past the last record.
    const bool wasEof = eof();
    const uint32_t here = recNo();
    {
        DbfTable out;
        s = out.open(pathToUtf8(temp), OpenMode::Exclusive);
        for (s = s ? goTop() : s; s && !eof(); s = skip(1)) {
            s = out.append();
            for (int f = 1; s && f <= fieldCount(); ++f) s = out.fieldPut(f, fieldGet(f));
            if (s && deleted()) s = out.deleteRecord();
            // Leaves before skip(1) could overwrite the failure held in s.
            if (!s) break;
        }
        // Closed before the renames, and a failing close spoils the copy too, unless an earlier
        // error is already held.
        const DbfStatus closed = out.close();
        if (s) s = closed;
    }
    if (wasEof) {
        goBottom();
        skip(1);
    } else {
        goTo(here);
    }
    if (!s) return s;

    // The memo file goes first, so the table does not appear under its new name ahead of its memo.
    // If that rename fails, the table is not renamed.
    bool moved = true;
    if (os::exists(pathToUtf8(memoNameFor(temp))))
        moved = os::rename(pathToUtf8(memoNameFor(temp)), pathToUtf8(memoNameFor(target))) == 0;
    if (moved) moved = os::rename(pathToUtf8(temp), pathToUtf8(target)) == 0;
    if (!moved) return DbfStatus::failure(cTarget + ": " + std::strerror(errno));
    cleanup.paths.clear();
    return {};
}

}  // namespace zorv
