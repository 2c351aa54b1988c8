// The error-report offer at start and the library date in the caption.

#include "lib/dialogs/question.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/program_folder.h"
#include "lib/mail/stuur_mail.h"
#include "lib/viewer/error_report.h"
#include "lib/viewer/frm_grovik.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/date.h"
#include "platform/settings/settings.h"

namespace zorv {

// Deals with two separate things: a report file left by an earlier run, and the library's date.
// The second is done whatever the user answers to the first.
void frmGrovik::CheckErrorFile() {
    ZORV_ROUTINE("FRMGROVIK:CHECKERRORFILE");
    const std::string exeDir = LeesExeDir();
    const std::string reportFile = errorReportPath();
    if (fileExists(reportFile)) {
        const std::string report = errorReportText(reportFile, exeDir);
        const Value answer = LeesKeuze("Mailinf error log",
                                       "Last time Grovik ended with en error. Would you like to "
                                       "send the error report to Merovan ?",
                                       Value("JANEE"), Value(""), Value(handle()));
        const std::string address = Settings::instance().value("Grovik", "SupportMailAddress");
        // Mail goes out after an explicit "JA" and when an address is set; without an address the
        // answer has no effect.
        if (answer.isString() && answer.asString() == "JA" && !address.empty())
            StuurMail(Value(address), "Grovik error", LeesHrtString(report), {}, "STIL");
    }
    const std::string library = libraryFilePath();
    if (!library.empty() && fileExists(library)) {
        const Date d = FileDate(library);
        // The date is added to the caption as it stands, so a second call would add it again. A
        // file without a readable date leaves the caption unchanged.
        if (!d.isNull()) Caption(Caption() + "  (" + DToC(d) + ")");
    }
}

}  // namespace zorv
