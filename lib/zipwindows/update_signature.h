#pragma once
// Downloaded update archives checked before use: each archive is copied with
// its detached signature (the archive's name + ".sig") into a private
// temporary folder, and the copy is checked there with gpgv against the
// publisher's keyring.  What is unpacked afterwards is the checked copy, so
// nothing can change between the check and its use.

#include <optional>
#include <string>

#include "platform/runtime/os_path.h"

namespace zorv {

class UpdateSignatureCheck {
public:
    /// A check against the keyring file `keyring` (a relative name lies in the
    /// settings folder; "" = no keyring, every check fails).
    explicit UpdateSignatureCheck(std::string keyring);
    ~UpdateSignatureCheck();
    UpdateSignatureCheck(const UpdateSignatureCheck&) = delete;
    UpdateSignatureCheck& operator=(const UpdateSignatureCheck&) = delete;

    /// The path of the checked copy of `archive`; nothing when the archive,
    /// its signature or the keyring is missing or the signature is not good.
    std::optional<std::string> checkedCopy(const std::string& archive);
    /// Why the last check failed ("" after a good one).
    const std::string& error() const { return error_; }

private:
    std::string keyring_;
    OsPath folder_;  // private (0700), removed with the check
    int copies_ = 0;
    std::string error_;
};

}  // namespace zorv
