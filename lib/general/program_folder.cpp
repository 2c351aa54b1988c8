#include "lib/general/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

std::optional<std::string>& programDirOverride() {
    static std::optional<std::string> dir;
    return dir;
}

// The running executable's path, Windows-1252.
std::string executablePath() {
    if (programDirOverride()) return *programDirOverride() + "/";
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : pathFromUtf8(exe.string());
}

std::string stateDir() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg) return pathFromUtf8(xdg) + "/zorv";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return pathFromUtf8(home) + "/.local/state/zorv";
}

}  // namespace

void setProgramDirForTests(std::optional<std::string> dir) {
    programDirOverride() = std::move(dir);
}

std::string LeesExeDir() {
    ZORV_ROUTINE("LEESEXEDIR");
    std::string dir = LeesAlleenFileDir(executablePath());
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
    std::error_code ec;
    std::filesystem::create_directories(pathToUtf8(state), ec);
    return IsDir(state) ? state : std::string();
}

}  // namespace zorv
