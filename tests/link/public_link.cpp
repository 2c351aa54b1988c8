// A program of the family: built against libZORV_ALG.so and the public
// headers only.  It links only when every name that the public headers'
// inline code calls is exported; it then uses a member of every public class
// (tools/check_public_link.py keeps that so).  Every box and dialog goes to
// the recording UI service; files are written only in a folder of its own.
// Exit status 0 when every check held.

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "link_check.h"
#include "platform/ui/recording_ui.h"

namespace uses {

namespace {
int failures = 0;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

}  // namespace uses

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    char folder[] = "/tmp/zorv_public_link_XXXXXX";
    if (!mkdtemp(folder)) return 2;
    const std::string dir = folder;
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    auto recorder = std::make_unique<zorv::RecordingUi>();
    recorder->setFailureHandler([](const std::string& why) { uses::check(false, why.c_str()); });
    zorv::setUi(std::move(recorder));
    uses::runtimeAndUi(dir);
    uses::general(dir);
    uses::dialogs(dir);
    uses::gui(dir);
    uses::dbf(dir);
    uses::zip(dir);
    uses::windows(dir);
    std::filesystem::remove_all(folder);
    return uses::failures == 0 ? 0 : 1;
}
