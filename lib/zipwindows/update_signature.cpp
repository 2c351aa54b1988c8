#include "lib/zipwindows/update_signature.h"

#include <chrono>
#include <filesystem>

#include "platform/os/process.h"
#include "platform/runtime/cp1252.h"
#include "platform/settings/settings.h"

namespace zorv {
namespace {
namespace fs = std::filesystem;

// gpgv reads large archives at disk speed; this only ends a hung check.
constexpr auto kCheckTimeout = std::chrono::minutes(10);

}  // namespace

UpdateSignatureCheck::UpdateSignatureCheck(std::string keyring) {
    if (keyring.empty()) return;
    fs::path k(pathToUtf8(keyring));
    if (k.is_relative()) k = fs::path(pathToUtf8(Settings::configDir())) / k;
    keyring_ = pathFromUtf8(k.string());
}

std::optional<std::string> UpdateSignatureCheck::checkedCopy(const std::string& archive) {
    std::error_code ec;
    if (keyring_.empty()) {
        error_ = "no publisher keyring is set";
        return std::nullopt;
    }
    if (!fs::is_regular_file(pathToUtf8(keyring_), ec)) {
        error_ = "the keyring " + keyring_ + " is missing";
        return std::nullopt;
    }
    if (!folder_.isValid()) {
        error_ = "no private temporary folder";
        return std::nullopt;
    }
    const fs::path source(pathToUtf8(archive));
    const fs::path signature(pathToUtf8(archive + ".sig"));
    if (!fs::is_regular_file(source, ec) || !fs::is_regular_file(signature, ec)) {
        error_ = "no signature beside " + archive;
        return std::nullopt;
    }
    const fs::path dir = fs::path(folder_.path().toStdString()) / std::to_string(++copies_);
    const fs::path copy = dir / source.filename();
    const fs::path sigCopy = dir / (source.filename().string() + ".sig");
    if (!fs::create_directory(dir, ec) || !fs::copy_file(source, copy, ec) ||
        !fs::copy_file(signature, sigCopy, ec)) {
        error_ = "cannot copy " + archive + ": " + ec.message();
        return std::nullopt;
    }
    Process gpgv;
    if (!gpgv.start({"gpgv", "--quiet", "--keyring", keyring_, pathFromUtf8(sigCopy.string()),
                     pathFromUtf8(copy.string())})) {
        error_ = "gpgv cannot be started";
        return std::nullopt;
    }
    if (gpgv.waitFor(kCheckTimeout) != Process::WaitResult::Ended || gpgv.exitCode() != 0) {
        error_ = "the signature of " + archive + " is not good";
        return std::nullopt;
    }
    error_.clear();
    return pathFromUtf8(copy.string());
}

}  // namespace zorv
