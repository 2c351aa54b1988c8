/*
 * Moves the process between working folders and remembers where it came from. DirChangeStatic
 * pushes the current folder for "." or a folder name and pops it for "<", so each save needs its
 * own return, in reverse order. The stack is shared by the whole process, so nested users must
 * leave it as they found it.
 */
#include "lib/general/directory_stack.h"

#include <unistd.h>

#include <vector>

#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

std::vector<std::string>& stack() {
    static std::vector<std::string> s;
    return s;
}

bool changeTo(const std::string& dir) {
    return os::chdir(pathToUtf8(dir)) == 0;
}

}  // namespace

size_t dirStackDepth() {
    return stack().size();
}

void resetDirStackForTests() {
    stack().clear();
}

bool DirChangeStatic(std::string_view cDir) {
    ZORV_ROUTINE("DIRCHANGESTATIC");
    auto& s = stack();
    if (cDir == "<") {
        if (s.empty()) {
            ZORV_LINE();
            ToonMelding("SU",
                        "De array met vorige dirs is niet gevuld.<.><.>Dir kan ook niet teruggezet "
                        "worden.");
            return false;
        }
        // Copied out first, because pop_back destroys the element and the path is still needed
        // below.
        const std::string dir = s.back();
        s.pop_back();
        ZORV_LINE();
        LogInfo("ADDINFO", "Nu terug naar: " + dir + " nog over: " + std::to_string(s.size()));
        return changeTo(dir);
    }
    if (cDir == ".") {
        s.push_back(CurDriveDir());
        // False here means only that the working folder did not change; the save itself has been
        // made.
        return false;
    }
    if (!IsDir(cDir)) {
        ZORV_LINE();
        ToonMelding("SU", "De Directory " + std::string(cDir) + " bestaat niet.");
        return false;
    }
    // Must come before the change, after which CurDriveDir would report the new folder.
    s.push_back(CurDriveDir());
    return changeTo(std::string(cDir));
}

}  // namespace zorv
