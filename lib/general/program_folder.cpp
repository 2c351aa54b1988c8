/*
 * Finds the folder of the running executable and, from that, a folder that can take new files.
 * LeesExeDir starts from the path behind /proc/self/exe or from the test override; programFilesDir
 * tries that folder first and falls back to a per-user state folder.
 */
#include "lib/general/program_folder.h"

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

// Holds the override for the life of the process; while it has no value, the real executable path
// is used.
std::optional<std::string>& programDirOverride() {
    static std::optional<std::string> dir;
    return dir;
}

// The running executable's path, Windows-1252.
std::string executablePath() {
    // The added "/" makes the whole override count as the folder part when LeesAlleenFileDir takes
    // the file name off.
    if (programDirOverride()) return *programDirOverride() + "/";
    return pathFromUtf8(os::readlink(pathToUtf8("/proc/self/exe")));
}

std::string stateDir() {
    const OsPath xdg = os::getenv("XDG_STATE_HOME");
    // An empty variable counts as unset, so HOME is tried next; without either the result is "".
    if (!xdg.empty()) return pathFromUtf8(xdg) + "/zorv";
    const OsPath home = os::getenv("HOME");
    if (home.empty()) return {};
    return pathFromUtf8(home) + "/.local/state/zorv";
}

}  // namespace

void setProgramDirForTests(std::optional<std::string> dir) {
    programDirOverride() = std::move(dir);
}

std::string LeesExeDir() {
    ZORV_ROUTINE("LEESEXEDIR");
    std::string dir = LeesAlleenFileDir(executablePath());
    // Takes off the closing separator, but leaves a lone "/" so that the root stays a valid path.
    if (dir.size() > 1) dir.pop_back();
    if (!IsDir(dir)) {
        ZORV_LINE();
        ToonMelding("SU", dir + "  bestaat niet als ExeDir !!");
        return {};
    }
    return dir;
}

std::string programFilesDir() {
    const std::string exeDir = LeesExeDir();
    if (!exeDir.empty() && IsDirWritable(exeDir)) return exeDir;
    const std::string state = stateDir();
    if (state.empty()) return {};
    // The outcome of the creation is judged by the IsDir test that follows, which also accepts a
    // folder that was already there.
    os::create_directories(pathToUtf8(state));
    return IsDir(state) ? state : std::string();
}

}  // namespace zorv
