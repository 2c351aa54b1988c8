// Writes the seed corpora of the fuzz targets with the project's own
// writers: DBF tables with memo files, NTX index files, key and filter texts,
// XML, MIME mails, POP3 sessions and Access reader answers; split sets written
// by the zip engine and by the zip command; archive tails for the directory
// reader.
//   zorv_fuzz_seeds <folder>   (makes <folder>/<target>/seed_N)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/general/xml_out_file.h"
#include "lib/zip/kiv_zip_file.h"
#include "platform/dbf/dbf_table.h"
#include "platform/mail/mail_message.h"
#include "platform/runtime/date.h"
#include "platform/sql/mdb_wire.h"
#include "platform/ui/recording_ui.h"
#include "platform/ui/ui_service.h"
#include "tests/support/forged_archive.h"
#include "tests/support/os_name.h"

using namespace zorv;
namespace fs = std::filesystem;

namespace {

fs::path root;

void seed(const std::string& target, const std::string& bytes) {
    const fs::path dir = root / target;
    fs::create_directories(dir);
    size_t n = 0;
    while (fs::exists(dir / ("seed_" + std::to_string(n)))) ++n;
    std::ofstream(dir / ("seed_" + std::to_string(n)), std::ios::binary) << bytes;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A table written by the DBF core, packed as the DBF targets read it.
std::string table(bool withMemo, int rows) {
    const fs::path dir = root / "work";
    fs::create_directories(dir);
    const fs::path path = dir / "SEED.DBF";
    fs::remove(path);
    fs::remove(dir / "SEED.DBT");
    std::vector<DbfField> fields = {
        {"NAAM", 'C', 12, 0}, {"BEDRAG", 'N', 10, 2}, {"DATUM", 'D', 8, 0}, {"ACTIEF", 'L', 1, 0}};
    if (withMemo) fields.push_back({"NOTITIE", 'M', 10, 0});
    if (!DbfTable::create(test::osPath(path), fields)) return {};
    DbfTable t;
    if (!t.open(test::osPath(path), DbfTable::OpenMode::Exclusive)) return {};
    for (int i = 0; i < rows; ++i) {
        t.append();
        t.fieldPut(1, Value(std::string(i % 2 ? "Caf\xE9" : "Bob ") + std::to_string(i)));
        t.fieldPut(2, Value(i * 12.25 - 3));
        t.fieldPut(3, Value(Date::fromYmd(2000 + i, 1 + i % 12, 1 + i % 28)));
        t.fieldPut(4, Value(i % 3 == 0));
        if (withMemo)
            t.fieldPut(5, Value(std::string(i * 40 + 1, static_cast<char>('a' + i % 26))));
    }
    if (rows > 1) {
        t.goTo(2);
        t.deleteRecord();
    }
    t.close();
    const std::string dbf = readAll(path);
    const std::string memo = withMemo ? readAll(dir / "SEED.DBT") : std::string();
    const auto n = static_cast<uint32_t>(dbf.size());
    return std::string(reinterpret_cast<const char*>(&n), 4) + dbf + memo;
}

// An index file written by the table core over the seed table of `rows`
// records (from table() above), on `key`.
std::string index(int rows, const char* key, bool unique) {
    table(false, rows);
    const fs::path dir = root / "work";
    const fs::path ntx = dir / "SEED.NTX";
    fs::remove(ntx);
    DbfTable t;
    if (!t.open(test::osPath(dir / "SEED.DBF"), DbfTable::OpenMode::Exclusive)) return {};
    if (!t.createIndex(test::osPath(ntx), key, unique)) return {};
    // A few changes after the build, so the pages are not all full.
    for (uint32_t n = 1; n <= t.recCount(); n += 3) {
        t.goTo(n);
        t.fieldPut(1, Value("Zz" + std::to_string(n)));
        t.fieldPut(2, Value(-1.5 * n));
    }
    t.close();
    return readAll(ntx);
}

// An index whose root is an inner page with no key, only a right-hand
// child (a fuzz find): refused when read, never indexed outside its page.
std::string emptyInnerRoot(std::string ntx) {
    if (ntx.size() < 2048) return {};
    const auto added = static_cast<uint32_t>(ntx.size());
    std::string page(1024, '\0');
    page[2] = 4;                        // where the right-hand child is
    std::memcpy(&page[4], &ntx[4], 4);  // the old root
    ntx += page;
    for (int i = 0; i < 4; ++i) ntx[4 + i] = static_cast<char>(added >> (8 * i));
    return ntx;
}

// The seed table and index of index() above, packed as fuzz_ntx_table
// reads them; then record `stale`'s name and date changed in the table
// alone (0: none), as another program leaves them: the index is out of date.
std::string tableAndIndex(int rows, const char* key, uint32_t stale, const char* name, int year) {
    const std::string ntx = index(rows, key, false);
    const fs::path dbf = root / "work" / "SEED.DBF";
    DbfTable t;
    if (ntx.empty()) return {};
    if (stale) {
        if (!t.open(test::osPath(dbf), DbfTable::OpenMode::Exclusive)) return {};
        t.goTo(stale);
        t.fieldPut(1, Value(std::string(name)));
        t.fieldPut(3, Value(Date::fromYmd(year, 6, 1)));
        t.close();
    }
    const std::string bytes = readAll(dbf);
    const auto n = static_cast<uint32_t>(bytes.size());
    return std::string(reinterpret_cast<const char*>(&n), 4) + bytes + ntx;
}

std::string mail(bool attachment) {
    CEmail m;
    m.Subject = "Overzicht \xE9\xE9n";
    m.MailBody = "Eerste regel.\r\n.begint met een punt\r\nLaatste regel.";
    m.FromName = "Anna";
    m.FromAddress = "anna@example.org";
    m.DestList = {"bob@example.org"};
    if (attachment) {
        m.BodyHtml = "<p>Hallo</p>";
        const fs::path file = root / "work" / "bijlage.txt";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "inhoud van de bijlage";
        m.AttachmentFileList = {file.string()};
    }
    std::string out, error;
    m.mimeText("Zorv", out, error);
    return out;
}

std::string dotStuffed(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        out += (line.rfind(".", 0) == 0 ? "." : "") + line + "\r\n";
        at = end + 2;
    }
    return out;
}

// A split set packed as fuzz_zip_join reads it: the part count, the lengths
// of all parts but the last, then the parts.
std::string packedSet(const std::vector<fs::path>& parts, bool toolNames) {
    if (parts.empty() || parts.size() > 8) return {};
    std::string head(1, static_cast<char>((parts.size() - 1) | (toolNames ? 8 : 0)));
    std::string body;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string bytes = readAll(parts[i]);
        if (i + 1 < parts.size())
            for (int b = 0; b < 3; ++b) head += static_cast<char>(bytes.size() >> (8 * b));
        body += bytes;
    }
    return head + body;
}

bool sh(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Split sets of a few parts: the zip command's own (-s 64k) and the engine's
// (small volumes), from files, names that differ only in case and an entry
// with a data descriptor (zip reading a pipe).
void splitSets() {
    const fs::path dir = root / "work" / "sets";
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    std::string noise;
    for (uint32_t x = 7; noise.size() < 150000;)
        noise += static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    std::ofstream(dir / "src" / "noise.bin", std::ios::binary) << noise;
    std::ofstream(dir / "src" / "Tekst.txt") << std::string(3000, 'a') << "einde\n";
    std::ofstream(dir / "src" / "tekst.TXT") << "klein\n";
    const std::string q = "'" + dir.string() + "'";
    if (!sh("cd " + q + " && zip -q -s 64k big.zip src/noise.bin src/Tekst.txt") ||
        !sh("cd " + q + " && zip -q small.zip src/Tekst.txt src/tekst.TXT") ||
        !sh("cd " + q + " && seq 1 300 | zip -q -fz- - - | cat > pipe.zip")) {
        std::fprintf(stderr, "zip command failed: no split set seeds\n");
        return;
    }
    seed("fuzz_zip_join", packedSet({dir / "big.z01", dir / "big.z02", dir / "big.zip"}, true));
    seed("fuzz_zip_directory", readAll(dir / "small.zip"));
    if (sh("cd " + q + " && printf x | zip -q stdin.zip -"))  // a 64-bit record in front
        seed("fuzz_zip_directory", readAll(dir / "stdin.zip"));
    setUi(std::make_unique<RecordingUi>());
    for (const auto& [archive, volume] :
         {std::pair<const char*, uint32_t>{"small.zip", 150}, {"pipe.zip", 300}}) {
        const fs::path out = dir / (std::string("e_") + archive);
        fs::create_directories(out);
        auto zip = KivZipFile::create();
        zip->Unattended(true);
        zip->MaxVolumeSize(volume);
        zip->MinFreeVolumeSize(100);
        if (zip->WriteSpan((dir / archive).string(), (out / "S.ZIP").string()) != 0) {
            std::fprintf(stderr, "span writer failed on %s: %s\n", archive, zip->Message().c_str());
            continue;
        }
        std::vector<fs::path> parts;
        for (int n = 1; n <= 8; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "S%03d.ZIP", n);
            if (fs::exists(out / name)) parts.push_back(out / name);
        }
        seed("fuzz_zip_join", packedSet(parts, false));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorv_fuzz_seeds <folder>\n");
        return 2;
    }
    root = argv[1];
    for (const std::string target : {"fuzz_dbf", "fuzz_sql_dbf"}) {
        seed(target, table(true, 3));
        seed(target, table(false, 5));
        seed(target, table(true, 1));
    }

    seed("fuzz_ntx", index(5, "NAAM", false));
    seed("fuzz_ntx", index(200, "BEDRAG", false));
    seed("fuzz_ntx", index(300, "UPPER(NAAM)+DTOS(DATUM)", true));
    seed("fuzz_ntx", index(4000, "DATUM", false));  // three levels
    seed("fuzz_ntx", emptyInnerRoot(index(5, "DATUM", false)));
    // Tables whose index is out of date: one key moved lower, to a
    // neighbour's value and higher, in 5 and 10 records.
    for (const char* key : {"DATUM", "NAAM"}) {
        seed("fuzz_ntx_table", tableAndIndex(5, key, 0, "", 2000));
        seed("fuzz_ntx_table", tableAndIndex(5, key, 2, "Aa", 1990));
        seed("fuzz_ntx_table", tableAndIndex(5, key, 3, "Bob 2", 2002));
        seed("fuzz_ntx_table", tableAndIndex(10, key, 2, "Zz", 2030));
        seed("fuzz_ntx_table", tableAndIndex(10, key, 7, "Caf\xE9 5", 2005));
    }
    for (const char* text :
         {"NAAM", "UPPER(NAAM)+DTOS(DATUM)", "BEDRAG > 5000 .AND. \"7\" $ NAAM",
          "SUBSTR(NAAM, 2, 3) == 'ans' .OR. !ACTIEF", "IIF(BEDRAG < 0, -BEDRAG, BEDRAG) ** 2 % 7",
          "DATUM + 30 >= CTOD('01-01-2024') .AND. YEAR(DATUM) # 2000",
          "STR(BEDRAG, 9, 2) + PADL(TRIM(NAAM), 20, [*])", "T->NAAM = 'Jan' .AND. .NOT. DELETED()",
          "VAL(LEFT(NAAM, 3)) / (RECNO() - 1)", "MAX(LEN(ALLTRIM(NAAM)), AT('e', LOWER(NAAM)))"})
        seed("fuzz_xbase_expression", text);

    for (const char* text : {"\x14\x14"
                             "99999999999999999999",
                             "\x14\x08 5078427004.57367978", "\x14\x08-1.234567890123456e3",
                             "\x08\x02+007.50", "\x0A\x02-0.00"})
        seed("fuzz_number_text", text);

    for (const char* text :
         {"SELECT a, 'x FROM y' AS [from] FROM T WHERE a IN (SELECT b FROM U) ORDER BY 1",
          "select distinct a from t", "SELECT a -- FROM\nFROM T UNION SELECT b FROM U",
          "WITH x AS (SELECT 1) SELECT * /* FROM */ FROM x"})
        seed("fuzz_statement_text", text);

    seed("fuzz_settings",
         "\xEF\xBB\xBF[Mail]\r\nAttachmentFolder=/data/\xD0\xBA\xD0\xBE\xD1\x82/caf\xC3\xA9\r\n"
         "; caf\xE9\n[Ftp]\nCaFile = \"/tmp/caf\xE9/ca.pem\"\nTitle=Caf\xE9\n[\xE4\xB8\x9A]\n=x\n");
    seed("fuzz_settings", "[a\n[b]]\nk==v\n\"q\"=\"\n[\xFF]\n\xC3=\xED\xA0\x80\n");

    XmlOutFile xml;
    seed("fuzz_xml",
         std::string("\1") + xml.LeesInhoudElement("FILENM", "/data/Caf\xE9.dbf") +
             xml.LeesInhoudElement("SQLSELECT", "SELECT * FROM x WHERE a < 3 & b > 'c'") +
             xml.LeesInhoudElementAttribuut("A", "id=\"7\"", "<x>binnen</x>"));
    seed("fuzz_xml", std::string("\0", 1) + "<?xml version=\"1.0\"?>" + xml.LeesCdata("a]]>b") +
                         xml.LeesInhoudElement("x", xml.LeesInhoudElement("x", "diep")));
    // Commands files: in comments, CDATA and instructions, and in each encoding.
    const std::string commands =
        "<!-- <FILENM>/oud.dbf</FILENM> --><?x <A>?><![CDATA[<SQLSELECT>x</SQLSELECT>]]>"
        "<!DOCTYPE A [<!ENTITY e \"<A>\">]><FILENM>/d/\xD0\xBA\xD0\xB8\xD1\x80.dbf</FILENM>"
        "<SQLSELECT>SELECT * FROM \xE6\x97\xA5</SQLSELECT>";
    // (the first byte: 1 special characters, 2 read as a file's bytes)
    seed("fuzz_xml", "\1" + commands);
    seed("fuzz_xml", "\3<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + commands + "\xE9");
    seed("fuzz_xml", "\2\xEF\xBB\xBF" + commands);
    seed("fuzz_xml", std::string("\3\xFF\xFE<\0F\0>\0\x3A\x04\x00\xD8<\0/\0F\0>\0", 21));
    seed("fuzz_xml", "\3<?xml version='1.0' encoding='windows-1252'?><A>caf\xE9</A><!-- x");

    // Comments full of end records that name the real directory.
    seed("fuzz_zip_directory", test::archiveWithForgedEndRecords(40, 0xFFFF / 22).bytes);
    seed("fuzz_zip_directory", test::archiveWithForgedEndRecords(40, 200, true).bytes);

    seed("fuzz_mime", mail(false));
    seed("fuzz_mime", mail(true));

    const std::string logon =
        "+OK ready\r\n+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n+OK\r\n+OK logged in\r\n";
    const std::string m = mail(true);
    seed("fuzz_pop3", logon + "+OK 2 640\r\n+OK\r\n1 a\r\n2 x\r\n.\r\n+OK " +
                          std::to_string(m.size()) + " octets\r\n" + dotStuffed(m) +
                          ".\r\n+OK\r\nFrom: b\r\n.\r\n+OK 2\r\n1 120\r\n2 300\r\n.\r\n"
                          "+OK\r\n+OK bye\r\n");
    seed("fuzz_pop3", logon + "+OK 2147483648 0\r\n");
    seed("fuzz_pop3", logon + "+OK 1 10\r\n+OK\r\n4294967297 x\r\n.\r\n");

    namespace wire = sql::mdbwire;
    sql::SourceField id{"ID", 'N', 11, 0, "LONGINT", 4, true};
    sql::SourceField name{"Naam", 'C', 50, 0, "TEXT", 12, true};
    sql::SourceField when{"Datum", 'D', 8, 0, "DATETIME", 93, true};
    wire::Writer cat;
    cat.u32(1);
    cat.text("Klanten");
    cat.fields({id, name, when});
    seed("fuzz_mdb_wire", std::string("\3") + cat.payload());
    wire::Writer block;
    block.u32(2);
    for (int i = 0; i < 2; ++i) {
        block.u8(wire::Whole);
        block.i64(i);
        block.u8(wire::Text);
        block.text(i ? "B\xC3\xA9" : "");
        block.u8(i ? wire::AccessDate : wire::Null);
        if (i) block.f64(36526.75);
    }
    seed("fuzz_mdb_wire", std::string("\3") + block.payload());
    splitSets();
    fs::remove_all(root / "work");
    return 0;
}
