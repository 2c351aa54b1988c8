#pragma once
// What an owner of an FTP object may offer: each access is an interface of
// its own, and the FTP object uses it only when the owner has it.

#include <string>

namespace zorv {

class Control;
class ProgressBar;

/// The progress bar of a running transfer.
class FtpProgressOwner {
public:
    virtual ~FtpProgressOwner() = default;
    virtual ProgressBar* FtpProgress() = 0;
};

/// The text that shows the kilobytes done and the total.
class FtpProgressBytesOwner {
public:
    virtual ~FtpProgressBytesOwner() = default;
    virtual Control* FtpProgressBytes() = 0;
};

/// The text that shows the time left.
class FtpProgressTimeLeftOwner {
public:
    virtual ~FtpProgressTimeLeftOwner() = default;
    virtual Control* FtpProgressTimeLeft() = 0;
};

/// The stop request of a running transfer.
class FtpStopOwner {
public:
    virtual ~FtpStopOwner() = default;
    virtual bool FtpStop() const = 0;
};

/// Receives the status texts of the FTP object.
class FtpAddInfoOwner {
public:
    virtual ~FtpAddInfoOwner() = default;
    virtual void FtpAddInfo(const std::string& text) = 0;
};

}  // namespace zorv
