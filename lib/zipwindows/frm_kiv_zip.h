#pragma once
// The zip window: open or create an archive, list its entries, add, extract
// and delete entries through their dialogs, convert to a self-extracting
// program and back, read the comment, set a password, and follow the work
// on three progress bars with a Cancel button.  A hidden zip control owns
// the archive object and passes its reports on to the window.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/zip/kiv_zip_owner.h"
#include "platform/gui/data_window.h"

namespace zorv {

class CheckBox;
class ColumnListView;
class FixedText;
class KivZipFile;
class KivZipFileCtrl;
class ListMenu;
class ProgressBar;
class PushButton;
class SingleLineEdit;

class frmKivZip : public DataWindow,
                  public KivZipCtrlProgressOwner,
                  public KivZipCtrlMessageOwner,
                  public KivZipCtrlDirUpdateOwner {
    Q_OBJECT
public:
    explicit frmKivZip(WindowPtr owner = {});
    ~frmKivZip() override;

    /// The current archive path, shown in field 100.
    const std::string& ZipFileName() const { return zipFileName_; }
    void ZipFileName(std::string_view path);
    /// "Use Password".
    bool PassChk() const { return passChk_; }
    void PassChk(bool on);
    /// "Show CallBack Messages".
    bool DllMsg() const { return dllMsg_; }
    void DllMsg(bool on);
    /// "Show KivZip Class Messages".
    bool KivZipMsg() const { return kivZipMsg_; }
    void KivZipMsg(bool on);

    void PostInit();
    Q_INVOKABLE void OpenPB();
    Q_INVOKABLE void CreatePB();
    Q_INVOKABLE void AddPB();
    Q_INVOKABLE void ExtractPB();
    Q_INVOKABLE void DeletePB();
    Q_INVOKABLE void ConvertPB();
    Q_INVOKABLE void CommentPB();
    Q_INVOKABLE void OkPB();
    Q_INVOKABLE void CancelPB();
    Q_INVOKABLE void SelectAll();
    Q_INVOKABLE void ClearAll();
    void ProcessShow();
    void ProcessHide();
    void ButtonClick(const ControlEvent& event) override;
    bool QueryClose() override;
    void Close() override;
    /// Runs the context menu's command `id`; FALSE when it names no method.
    bool ListMenuCommand(uint32_t id);

    Value OnKivZipDirUpdate(KivZipFileCtrl& control) override;
    Value OnKivZipMessage(KivZipFileCtrl& control, int32_t code, const std::string& text) override;
    Value OnKivZipProgress(KivZipFileCtrl& control, const Symbol& event, const std::string& name,
                           uint32_t value) override;

    /// The archive object of the zip control.
    std::shared_ptr<KivZipFile> zipFile() const;
    KivZipFileCtrl* zipControl() const { return ctrl_; }
    ColumnListView* list() const { return list_; }
    const std::shared_ptr<ListMenu>& listMenu() const { return menu_; }
    bool cancelled() const { return cancel_; }
    /// Progress state: current file size and done, files in job and started, total bytes and done.
    struct Progress {
        uint32_t currentSize = 0, currentDone = 0, filesInJob = 0, filesStarted = 0, totalBytes = 0,
                 bytesDone = 0;
    };
    const Progress& progress() const { return progress_; }

private:
    void storeBoundControls();
    void convertCaptionFor(const std::string& path, bool otherwiseRemove);
    void resetBar(ProgressBar* bar);
    void fillFilesArgFromSelection();

    std::string zipFileName_;
    bool passChk_ = false;
    bool dllMsg_ = false;
    bool kivZipMsg_ = false;
    bool cancel_ = false;
    Progress progress_;
    SingleLineEdit* fileField_ = nullptr;
    CheckBox* passBox_ = nullptr;
    CheckBox* dllBox_ = nullptr;
    CheckBox* kivZipBox_ = nullptr;
    PushButton* convert_ = nullptr;
    KivZipFileCtrl* ctrl_ = nullptr;
    ColumnListView* list_ = nullptr;
    ProgressBar* currentBar_ = nullptr;
    FixedText* currentName_ = nullptr;
    ProgressBar* sizeBar_ = nullptr;
    ProgressBar* filesBar_ = nullptr;
    FixedText* messages_ = nullptr;
    std::shared_ptr<ListMenu> menu_;
};

}  // namespace zorv
