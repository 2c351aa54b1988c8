/*
 * Copies an update archive and its signature into a temporary folder and runs gpgv on the copies.
 * The constructor makes the folder and resolves the keyring, checkedCopy can then be called for
 * several archives, and the destructor deletes the folder with all copies. A returned path is
 * therefore valid only as long as the object lives.
 */
#include "lib/zipwindows/update_signature.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/os/process.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"

namespace zorv {
namespace {

// gpgv reads large archives at disk speed; this only ends a hung check.
constexpr auto kCheckTimeout = std::chrono::minutes(10);

}  // namespace

UpdateSignatureCheck::UpdateSignatureCheck(std::string keyring) {
    const OsPath temp = os::getenv("TMPDIR");
    // An empty folder_ after a failure is not reported here; checkedCopy tests for it.
    folder_ =
        os::mkdtemp((temp.empty() ? pathToUtf8("/tmp") : temp) / pathToUtf8("zorv-update-XXXXXX"));
    if (keyring.empty()) return;
    OsPath k = pathToUtf8(keyring);
    // gpgv would look for a bare file name in its own home folder, so a relative name is made a
    // full path.
    if (!k.bytes().starts_with('/')) k = pathToUtf8(Settings::configDir()) / k;
    keyring_ = pathFromUtf8(k);
}

UpdateSignatureCheck::~UpdateSignatureCheck() {
    if (!folder_.empty()) os::remove_all(folder_);
}

std::optional<std::string> UpdateSignatureCheck::checkedCopy(const std::string& archive) {
    if (keyring_.empty()) {
        error_ = "no publisher keyring is set";
        return std::nullopt;
    }
    if (!os::is_regular_file(pathToUtf8(keyring_))) {
        error_ = "the keyring " + keyring_ + " is missing";
        return std::nullopt;
    }
    if (folder_.empty()) {
        error_ = "no private temporary folder";
        return std::nullopt;
    }
    const OsPath source = pathToUtf8(archive);
    const OsPath signature = pathToUtf8(archive + ".sig");
    if (!os::is_regular_file(source) || !os::is_regular_file(signature)) {
        error_ = "no signature beside " + archive;
        return std::nullopt;
    }
    // Each call gets its own numbered subfolder, so archives with the same file name do not
    // collide.
    const OsPath dir = folder_ / pathToUtf8(std::to_string(++copies_));
    // Without a slash, npos + 1 is 0 and the whole name is kept.
    const std::string name = archive.substr(archive.find_last_of('/') + 1);
    const OsPath copy = dir / pathToUtf8(name);
    const OsPath sigCopy = dir / pathToUtf8(name + ".sig");
    if (os::mkdir(dir, 0700) != 0 || !os::copy_file(source, copy, false) ||
        !os::copy_file(signature, sigCopy, false)) {
        error_ = "cannot copy " + archive + ": " + std::strerror(errno);
        return std::nullopt;
    }
    Process gpgv;
    // For a detached signature gpgv takes the signature file first and the signed data after it.
    if (!gpgv.start({"gpgv", "--quiet", "--keyring", keyring_, pathFromUtf8(sigCopy),
                     pathFromUtf8(copy)})) {
        error_ = "gpgv cannot be started";
        return std::nullopt;
    }
    if (gpgv.waitFor(kCheckTimeout) != Process::WaitResult::Ended || gpgv.exitCode() != 0) {
        error_ = "the signature of " + archive + " is not good";
        return std::nullopt;
    }
    error_.clear();
    return pathFromUtf8(copy);
}

}  // namespace zorv
