#pragma once
// An owner of a KX_Ftp for tests: a progress bar and two texts of its own,
// every caption written, and a stop request raised after a number of asks.

#include <QObject>
#include <string>
#include <vector>

#include "lib/transfer/ftp_owner.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/progress_bar.h"

namespace zorv::test {

class FakeFtpOwner : public QObject,
                     public FtpProgressOwner,
                     public FtpProgressBytesOwner,
                     public FtpProgressTimeLeftOwner,
                     public FtpStopOwner,
                     public FtpAddInfoOwner {
public:
    ProgressBar bar;
    FixedText bytes;
    FixedText timeLeft;
    std::vector<std::string> infos;
    int stopAfter = -1;  ///< ask number from which FtpStop answers TRUE; -1 never
    mutable int stopAsks = 0;
    int maxPosition = 0;
    std::vector<int> positions;  ///< the bar's position at every ask

    ProgressBar* FtpProgress() override {
        maxPosition = std::max(maxPosition, bar.Position());
        positions.push_back(bar.Position());
        return &bar;
    }
    Control* FtpProgressBytes() override { return &bytes; }
    Control* FtpProgressTimeLeft() override { return &timeLeft; }
    bool FtpStop() const override { return stopAfter >= 0 && stopAsks++ >= stopAfter; }
    void FtpAddInfo(const std::string& text) override { infos.push_back(text); }
};

/// An owner that offers nothing.
class BareOwner : public QObject {};

}  // namespace zorv::test
