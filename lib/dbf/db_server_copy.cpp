#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "lib/dbf/db_server.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// The memo file name that goes with a table name: DBT in the case of its extension.
fs::path memoNameFor(const fs::path& table) {
    const std::string ext = table.extension().string();
    const bool lower = !ext.empty() && std::islower(static_cast<unsigned char>(ext.back()));
    fs::path memo = table;
    memo.replace_extension(lower ? ".dbt" : ".DBT");
    return memo;
}

bool sameFile(const fs::path& a, const std::string& b) {
    if (b.empty()) return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// Removes the files it holds unless released.
struct TempFiles {
    std::vector<fs::path> paths;
    ~TempFiles() {
        std::error_code ec;
        for (const fs::path& p : paths) fs::remove(p, ec);
    }
};

}  // namespace

std::string DbServer::Alias() const {
    std::string name = pathFromUtf8(fs::path(path()).stem().string());
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

DbfStatus DbServer::CopyDB(const std::string& cTarget) {
    if (!isOpen()) return DbfStatus::failure("the table is not open");
    const fs::path target(pathToUtf8(cTarget));
    if (target.filename().empty()) return DbfStatus::failure(cTarget + ": no file name");
    if (sameFile(target, path()) || sameFile(target, memoPath()) ||
        (!memoPath().empty() && sameFile(memoNameFor(target), memoPath())) ||
        sameFile(memoNameFor(target), path()))
        return DbfStatus::failure(cTarget + ": the table cannot be copied onto itself");

    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const fs::path temp =
        dir / ("." + target.stem().string() + ".copy" + std::to_string(::getpid()) + ".dbf");
    TempFiles cleanup{{temp, memoNameFor(temp)}};
    DbfStatus s = DbfTable::create(temp.string(), fields());
    if (!s) return s;

    const bool wasEof = eof();
    const uint32_t here = recNo();
    {
        DbfTable out;
        s = out.open(temp.string(), OpenMode::Exclusive);
        for (s = s ? goTop() : s; s && !eof(); s = skip(1)) {
            s = out.append();
            for (int f = 1; s && f <= fieldCount(); ++f) s = out.fieldPut(f, fieldGet(f));
            if (s && deleted()) s = out.deleteRecord();
            if (!s) break;
        }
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

    std::error_code ec;
    const bool memo = fs::exists(memoNameFor(temp), ec);
    if (memo) fs::rename(memoNameFor(temp), memoNameFor(target), ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) return DbfStatus::failure(cTarget + ": " + ec.message());
    cleanup.paths.clear();
    return {};
}

}  // namespace zorv
