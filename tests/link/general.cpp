// The general library: output files, the XML reader, listings and logs.

#include <fstream>
#include <memory>

#include "lib/general/csv_out_file.h"
#include "lib/general/diagnostic_log.h"
#include "lib/general/dir_listing.h"
#include "lib/general/directory_rows.h"
#include "lib/general/html_out_file.h"
#include "lib/general/html_styles.h"
#include "lib/general/random.h"
#include "lib/general/xml_element.h"
#include "lib/general/xml_element_file.h"
#include "lib/general/xml_out_file.h"
#include "lib/general/xml_symbols.h"
#include "link_check.h"

namespace uses {
namespace {

using namespace zorv;

// The plain and the CSV file are really written to dir. The XML and HTML writers are used without
// opening a file, as the functions tried here return their text.
void outputFiles(const std::string& dir) {
    OutFile plain;
    check(plain.create(dir + "/plain.txt") && plain.isOpen(), "OutFile creates a file");
    plain.writeLine("a");
    // The error flag is read after close, so that an error reported while closing is covered too.
    check(plain.close() && !plain.hasWriteError(), "OutFile closes");

    CsvOutFile csv;
    check(csv.FileInit(dir + "/out.csv"), "CsvOutFile opens");
    // Each call returns the writer, so elements can be chained, and each adds one to the counter:
    // 12 and "b" make 2.
    csv.SchrijfElement(Value(12)).SchrijfElement(Value("b"));
    check(csv.dwElementNr() == 2, "CsvOutFile counts its elements");
    csv.FileClose(false);

    XmlOutFile xml;
    // The element name is put in capitals, "a" becoming <A>, while the content keeps its case.
    check(xml.LeesInhoudElement("a", "b") == "<A>b</A>" && xml.cIndent() == "   ",
          "XmlOutFile makes an element");

    HtmlOutFile html;
    check(html.LeesBold("x") == "<B>x</B>", "HtmlOutFile makes bold text");
}

void xmlReading(const std::string& dir) {
    XmlElement root(Value("<R><EL N=\"1\">x</EL></R>"));
    // Finds EL inside the root element. The attribute value comes back without its quotes.
    XmlElement a = root.LeesElementVanafEerstePositie("EL");
    check(a.Attribuut("N") == "1" && a.Waarde() == "x", "XmlElement reads an element");
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before XmlElementFile reads it. A named stream would still be open there.
    std::ofstream(dir + "/in.xml") << "<R><B>y</B></R>";
    XmlElementFile file(Value(dir + "/in.xml"));
    check(file.LeesElementVanafEerstePositie("B").Waarde() == "y", "XmlElementFile reads its file");
    const std::vector<XmlSymbolRow> symbols = XmlSymbols();
    check(!symbols.empty() && !symbols.front().symbol.empty(), "XmlSymbolRow rows");
    const std::vector<SpecialKarRow> special = SpecialKar();
    check(!special.empty() && !special.front().special.empty(), "SpecialKarRow rows");
    const std::vector<HtmlStyleRow> colours = LeesHtmlKleuren();
    check(!colours.empty() && !colours.front().naam.empty(), "HtmlStyleRow rows");
}

void listingsAndLogs(const std::string& dir) {
    // Five characters without a line end, which gives the size of 5 expected below. Here too the
    // temporary stream is closed before the file is listed.
    std::ofstream(dir + "/list.abc") << "12345";
    // Exactly one row is expected, so dir must hold no other file that ends in .abc.
    const std::vector<DirRow> rows = Directory(dir + "/*.abc");
    check(rows.size() == 1 && rows[0].name == "list.abc" && rows[0].size == 5,
          "DirRow of a listed file");
    const std::vector<FoundFile> found = FindFiles("*.abc", dir);
    check(found.size() == 1 && found[0].name == "list.abc", "FoundFile of a found file");

    // Starts from a clean log, then switches logging on before the text is added. The first
    // argument of LogInfo is a command and the second its value.
    resetLogForTests();
    LogInfo("ONOFF", "ON");
    LogInfo("ADDINFO", "logged");
    const std::vector<LogEntry>& entries = LogEntries();
    check(!entries.empty() && entries.back().text.find("logged") != std::string::npos,
          "LogEntry of a logged text");
    LogInfo("ONOFF", "OFF");
    GCDumpRecord record;
    record.type = 3;
    // The creator was not set here, so the 1 is the record's default.
    check(record.creator == 1 && !GCVarType(record.type).empty(), "GCDumpRecord names its type");

    // A source that keeps returning 0.5, which makes the outcome of next() predictable.
    struct Fixed : RandomSource {
        Fixed() : RandomSource(1) {}
        double next() override { return 0.5; }
    };
    // The previous source is kept and put back at the end, or everything that runs later would
    // draw the same number each time.
    auto old = setRandomSource(std::make_unique<Fixed>());
    check(randomSource().next() == 0.5 && LeesRandInt(10, 20) >= 10,
          "RandomSource can be replaced");
    setRandomSource(std::move(old));
}

}  // namespace

// The parts write files with different names to dir, which must exist and be writable.
void general(const std::string& dir) {
    outputFiles(dir);
    xmlReading(dir);
    listingsAndLogs(dir);
}

}  // namespace uses
