// The family's updater: its arguments, joined by one blank, are the update
// dialog's command line ("TestVersie(TRUE)", "NweVersie(TRUE)",
// "DataDir(" folder ")").  The dialog ends the program when it closes.

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <string>

#include "lib/zipwindows/frm_kiv_zip_unzip.h"
#include "lib/zipwindows/frm_zorv_bijwerken.h"
#include "platform/runtime/cp1252.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += zorv::pathFromUtf8(argv[i]);
    }
    zorv::frmZorvBijwerken dialog({}, commandLine);
    // Test runs shorten the countdown's steps and the unzip dialog's start.
    if (const char* tick = std::getenv("ZORV_UPDATE_TEST_TICK_MS"); tick && *tick) {
        const std::chrono::milliseconds step(std::atoi(tick));
        dialog.setTick(step);
        zorv::setKivZipUnzipStartDelay(step);
    }
    dialog.Show();
    return 0;
}
