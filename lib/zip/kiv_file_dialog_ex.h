#pragma once
// The common part of the open and save-as dialogs whose control texts can be
// replaced.  Shown through the UI service's file dialog.

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/window.h"

namespace zorv {

class KivFileDialogEx {
public:
    virtual ~KivFileDialogEx() = default;

    std::string Caption;
    std::string InitialDirectory;
    /// The file name proposed at start.
    std::string InitialFileName;
    /// {description, pattern} pairs.
    std::vector<std::pair<std::string, std::string>> Filters;
    /// Several files may be chosen.
    bool AllowMultiple = false;

    /// Texts that replace the dialog's own where not empty.
    std::string OkText;
    std::string CancelText;
    std::string ComboDriveText;
    std::string EditText;
    std::string ComboFiltersText;
    /// Kept for callers; the dialog has no such controls.
    std::string ListBoxText;
    std::string HelpText;

    /// Shows the dialog; TRUE when files were chosen.
    bool Show();
    /// The chosen paths (none after Cancel).
    const std::vector<std::string>& FileNames() const { return chosen_; }
    /// The first chosen path, "" when none.
    std::string FileName() const { return chosen_.empty() ? std::string() : chosen_.front(); }

protected:
    KivFileDialogEx(WindowPtr owner, bool save) : owner_(std::move(owner)), save_(save) {}

private:
    WindowPtr owner_;
    bool save_;
    std::vector<std::string> chosen_;
};

}  // namespace zorv
