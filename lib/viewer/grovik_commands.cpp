// The start-up step: the error-report offer, then the commands file or the
// file named on the command line.

#include "lib/dialogs/question.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/xml_element_file.h"
#include "lib/viewer/frm_grovik.h"
#include "platform/gui/single_line_edit.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr const char* kCommandsFile = "Grovik_commands.XML";

// An empty value gives '\0', which equals none of the letters tested, so the element then has no
// effect.
char firstLetter(XmlElement& file, std::string_view element) {
    const std::string v = Upper(file.LeesElementVanafEerstePositie(element).Waarde());
    return v.empty() ? '\0' : v.front();
}

// "T" or "F" (any case) sets the option; anything else leaves it.
void setOption(XmlElement& file, std::string_view element, bool& option) {
    const char c = firstLetter(file, element);
    if (c == 'T') option = true;
    if (c == 'F') option = false;
}

}  // namespace

// Runs the steps in a fixed order: open the data file, put in the statement, set the boxes and the
// column list, select, close. The later steps use what the earlier ones left in the window.
void frmGrovik::PostShowDialog() {
    ZORV_ROUTINE("FRMGROVIK:POSTSHOWDIALOG");
    CheckErrorFile();
    std::string commands;
    // The name may stand anywhere in the parameter, so a full path to the commands file counts
    // too, but the case has to match.
    if (cFileNmParameter.find(kCommandsFile) != std::string::npos)
        commands = cFileNmParameter;
    else if (fileExists(CurDriveDir() + kCommandsFile))
        commands = CurDriveDir() + kCommandsFile;
    else
        commands = kCommandsFile;
    if (!fileExists(commands)) {
        // Without a commands file the parameter is taken as a data file. A folder or device is
        // passed on as well, so that pbFileOpen shows its warning; a name that is not there is
        // ignored.
        if (!cFileNmParameter.empty() &&
            (fileExists(cFileNmParameter) || !notADataFile(cFileNmParameter).empty()))
            pbFileOpen(Value(cFileNmParameter));
        return;
    }
    // While this is set, the explanations in pbFileOpen and runExports stay away and FileConnect
    // does not repeat a known failure. Both ways out below clear it.
    lDoingCommands = true;
    // Names (a path, the tables of a statement) are kept whole in the file's text.
    XmlElementFile file{Value(commands)};
    XmlElement paths{Value(file.Inhoud())};
    paths.lSpecialKarOmzetten(false);  // a path reaches the file system byte for byte
    // Any letter other than F, and an empty value too, leads to the question.
    if (firstLetter(file, "ASKTODOCOMMANDS") != 'F') {
        const Value answer = LeesKeuze("Do commands in " + commands,
                                       "Would you like to do the commands from file " + commands +
                                           " ?<.><.><.>" + paths.Inhoud(),
                                       Value("JANEE"), Value(""), Value(handle()));
        if (answer.isString() && answer.asString() == "NEE") {
            lDoingCommands = false;
            return;
        }
    }
    const std::string dataFile = paths.LeesElementVanafEerstePositie("FILENM").Waarde();
    if (!dataFile.empty()) {
        if (const std::string notAFile = notADataFile(dataFile); !notAFile.empty()) {
            // Set by hand, because this message does not go through warningBox.
            failed_ = true;
            ToonMelding("W", notAFile, Value(handle()));
        } else if (fileExists(dataFile)) {
            pbFileOpen(Value(dataFile));
        } else {
            failed_ = true;
            ToonMelding("W", "File " + dataFile + " does not exist.", Value(handle()));
        }
    }
    // Comes after the file is opened, since opening puts its own SELECT text in the field.
    const std::string select = file.LeesElementVanafEerstePositie("SQLSELECT").Waarde();
    if (!select.empty()) oDCSLESQLSELECT->TextValue(select);
    // Starts from the boxes as they stand, so elements without T or F keep the user's choice.
    ExportOptions options = exportOptions();
    setOption(file, "EXPORTTXT", options.txt);
    setOption(file, "EXPORTCSV", options.csv);
    setOption(file, "EXPORTXML", options.xml);
    setOption(file, "EXPORTOPEN", options.open);
    setOption(file, "EXPORTXMLCDATA", options.xmlCdata);
    setOption(file, "EXPORTUTF8", options.utf8);
    setExportOptions(options);
    // result columns are named in Windows-1252
    cExportColumns =
        Upper(pathForAnsi(file.LeesElementVanafEerstePositie("EXORTCOLUMNS").Waarde()));
    // Needs the statement, the boxes and cExportColumns in place, as pbSqlSelect reads all three.
    if (firstLetter(file, "DOSQLSELECT") == 'T') pbSqlSelect();
    lDoingCommands = false;
    if (firstLetter(file, "CLOSEWINDOW") == 'T') Close();
}

}  // namespace zorv
