// The runtime values and the UI service.

#include <QLabel>
#include <memory>

#include "link_check.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/date.h"
#include "platform/runtime/library_api.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_path.h"
#include "platform/runtime/private_files.h"
#include "platform/runtime/shared_library.h"
#include "platform/runtime/value.h"
#include "platform/ui/qt_ui.h"
#include "platform/ui/recording_ui.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/unattended_ui.h"
#include "platform/ui/window.h"

namespace uses {
namespace {

using namespace zorv;

// Tries the runtime values, the folder wrappers, the library loaders and the UI service, each step
// ending in check(), which counts a failure and lets the run go on. ZlibApi is the function table
// that LibraryApi is given as its type. runtimeAndUi() first works on values and on files in dir,
// then on the recorder that main() installed as UI service. For the recorder the order counts: an
// answer is queued first, the request takes it, and the record is read afterwards.
struct ZlibApi {
    const char* (*zlibVersion)() = nullptr;
    bool bind(SharedLibrary& library) { return library.bind(zlibVersion, "zlibVersion"); }
};

}  // namespace

void runtimeAndUi(const std::string& dir) {
    {
        // The block ends the life of this Activation after the check; ProcName(0) and ProcLine(0)
        // must be asked while it is alive.
        Activation routine("LINK", 7);
        check(ProcName(0) == "LINK" && ProcLine(0) == 7 && routine.line() == 7,
              "Activation names the routine");
    }
    const Date d = Date::fromYmd(2008, 2, 29);
    // 2008 is a leap year, so one day after 29 February is 1 March; d itself keeps its date, as
    // DToS shows.
    check(d.addDays(1).month() == 3 && DToS(d) == "20080229", "Date counts days");
    const Value v = Value::array({1, "a", Symbol("S")});
    check(v.isArray() && v.asArray()->at(2).asSymbol().name() == "S" && !Empty(v),
          "Value holds an array");

    PendingFile file(dir + "/pending.txt");
    // The 3 given to commit() is the number of bytes in "abc". The listing below looks for this
    // file, so it has to be written first.
    check(file.isOpen() && file.write("abc") && file.commit(3), "PendingFile writes in place");
    const OsPath folder = pathToUtf8(dir);
    bool listed = false;
    if (DIR* d = os::opendir(folder)) {
        // Or-ing keeps an earlier hit when later names differ. If the folder does not open, listed
        // stays false and the check below fails.
        while (const std::optional<os::DirEntry> e = os::readdir(d))
            listed = listed || pathFromUtf8(e->name) == "pending.txt";
        ::closedir(d);
    }
    check(listed, "OsPath and the wrappers list a folder");

    SharedLibrary none({"libzorv-none.so.0"});
    check(!none.loaded() && !none.error().empty(), "SharedLibrary says why it did not load");
    static LibraryApi<ZlibApi> missing("libzorv-none.so.0");
    std::string error;
    // error is empty before the call, so the text found in it must come from get().
    check(missing.get(error) == nullptr && !error.empty(), "LibraryApi reports a missing library");

    UiService& service = ui();
    // Casting to a reference throws std::bad_cast when the installed service is not a RecordingUi,
    // so main() must call setUi() first.
    auto& recorder = dynamic_cast<RecordingUi&>(service);
    recorder.answerBox(IDYES);
    MessageBoxRequest box;
    box.caption = "Link";
    box.style = MB_YESNO;
    check(service.messageBox(box) == IDYES && recorder.boxes().back().caption == "Link",
          "RecordingUi answers a box");
    const UiCall call = recorder.boxes().back();
    check(call.kind == UiCall::Kind::Box && std::string(kindName(call.kind)) != "",
          "UiCall records the box");
    // Drops the box recorded above, so that the counts below start afresh.
    recorder.clear();
    service.progressWindow(ProgressRequest{"Bezig", "tekst", 0, nullptr});
    ChoiceRequest choice;
    choice.choices = {"een", "twee"};
    recorder.answerChoice(2);
    LineInputRequest line;
    recorder.answerLine("regel");
    FileDialogRequest fileDialog;
    recorder.answerFile(dir + "/a.txt");
    InputBoxRequest input;
    recorder.answerLine("invoer");
    FileDialogExRequest files;
    recorder.answerFiles({dir + "/b.txt"});
    // The operands run from left to right, which matters for the two line answers: lineInput()
    // takes "regel", queued first, and inputBox() then takes "invoer".
    check(service.choose(choice) == 2 && service.lineInput(line) == "regel" &&
              service.fileDialog(fileDialog) == dir + "/a.txt" &&
              service.inputBox(input) == "invoer" &&
              service.fileDialogEx(files) == std::vector<std::string>{dir + "/b.txt"},
          "the UI requests get their answers");
    check(recorder.callsOf(UiCall::Kind::Progress).size() == 1 && recorder.unusedAnswers() == 0,
          "the progress window is recorded");
    check(UnattendedUi::unattendedAnswer(MB_YESNO) == IDNO, "UnattendedUi answers No");
    QtUi qt;
    check(qt.problemBoxes() == 0, "QtUi starts without problem boxes");

    // The label lives on the stack and is declared before the window, so it is destroyed after the
    // WidgetWindow that points to it.
    QLabel label;
    const WindowPtr window = std::make_shared<WidgetWindow>(&label);
    check(window->widget() == &label && window->className() == "WINDOW",
          "WidgetWindow stands for its widget");
    const Object& object = *window;
    check(asWindow(Value(window)) == window && object.className() == "WINDOW",
          "Object names its class");
}

}  // namespace uses
