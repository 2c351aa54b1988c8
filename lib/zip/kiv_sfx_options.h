#pragma once
// The settings a self-extracting program reads from its option header.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

/// Flag bits of the self-extractor's option header.
enum KivSfxFlag : uint8_t {
    SFX_ASK_CMDLINE = 0x01,
    SFX_ASK_FILES = 0x02,
    SFX_HIDE_OVERWRITE = 0x04,
    SFX_OVERWRITE_ALWAYS = 0x08,
    SFX_OVERWRITE_NEVER = 0x10,
    SFX_NO_CHECK_SIZE = 0x20,
    SFX_AUTORUN = 0x40,
};

class KivSFXOptions {
public:
    bool AskCmdLine() const { return askCmdLine_; }
    bool AskCmdLine(bool on) { return askCmdLine_ = on; }
    bool AskFiles() const { return askFiles_; }
    bool AskFiles(bool on) { return askFiles_ = on; }
    bool HideOverwriteBox() const { return hideOverwriteBox_; }
    bool HideOverwriteBox(bool on) { return hideOverwriteBox_ = on; }
    bool CheckSize() const { return checkSize_; }
    bool CheckSize(bool on) { return checkSize_ = on; }
    bool AutoRun() const { return autoRun_; }
    bool AutoRun(bool on) { return autoRun_ = on; }
    /// 0 = confirm, 1 = always, 2 = never; stored as given.
    uint16_t OverWriteMode() const { return overWriteMode_; }
    uint16_t OverWriteMode(uint16_t mode) { return overWriteMode_ = mode; }
    const std::string& Caption() const { return caption_; }
    const std::string& Caption(std::string_view text) { return caption_ = std::string(text); }
    const std::string& DefaultDir() const { return defaultDir_; }
    const std::string& DefaultDir(std::string_view text) { return defaultDir_ = std::string(text); }
    /// Run after extraction: "|" separates the command from its arguments, "><" is the folder
    /// chosen.
    const std::string& CommandLine() const { return commandLine_; }
    const std::string& CommandLine(std::string_view text) {
        return commandLine_ = std::string(text);
    }

    /// The flag byte of the option header (KivSfxFlag bits; 0x80 is never set).
    uint8_t headerFlags() const;

private:
    bool askCmdLine_ = false;
    bool askFiles_ = false;
    bool hideOverwriteBox_ = false;
    bool checkSize_ = true;
    bool autoRun_ = false;
    uint16_t overWriteMode_ = 0;
    std::string caption_ = "Self-extracting Archive";
    std::string defaultDir_;
    std::string commandLine_;
};

}  // namespace zorv
