/*
 * Turns the buttons and the list menu of a window into operations on one zip control. Add, extract
 * and delete follow one path: a dialog collects the choices, FilesArg receives the names, cancel_
 * is cleared, and the progress controls are shown while the operation runs. Meanwhile the control
 * calls back: OnKivZipDirUpdate rebuilds the list, OnKivZipMessage shows texts, and
 * OnKivZipProgress moves the bars and answers with cancel_. The file name and the check box states
 * live both in fields and in controls; storeBoundControls copies them into the fields before a
 * click is passed on, and the setters write both sides.
 */
#include "lib/zipwindows/frm_kiv_zip.h"

#include <unistd.h>

#include <QItemSelectionModel>
#include <QMetaMethod>
#include <algorithm>

#include "lib/dbf/dbf_files.h"
#include "lib/zip/kiv_list_view.h"
#include "lib/zip/kiv_message_boxes.h"
#include "lib/zip/kiv_open_dialog_ex.h"
#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_save_as_dialog_ex.h"
#include "lib/zip/kiv_system.h"
#include "lib/zip/kiv_zip_dir_entry.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_file_ctrl.h"
#include "lib/zipwindows/add_wnd.h"
#include "lib/zipwindows/delete_wnd.h"
#include "lib/zipwindows/extract_wnd.h"
#include "lib/zipwindows/list_menu.h"
#include "lib/zipwindows/sfx_wnd.h"
#include "lib/zipwindows/zip_icons.h"
#include "platform/gui/check_box.h"
#include "platform/gui/column_list_view.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/progress_bar.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Makes the class known under the name by which the constructor below asks for control 110.
const ControlClassRegistration zipControlClass("KivZipFileCtrl", [](QWidget* parent) -> Control* {
    return new KivZipFileCtrl(parent);
});

const std::vector<std::pair<std::string, std::string>> kArchiveFilters = {
    {"Archives", "*.Zip"}, {"Archives and Exe Files", "*.Zip;*.Exe"}, {"All Files", "*.*"}};

// Tests only that the path exists, not that it can be read; an empty path counts as missing.
bool fileExists(const std::string& path) {
    return !path.empty() && os::access(pathToUtf8(path), F_OK) == 0;
}

std::string backslashed(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

}  // namespace

// The controls are looked up once, here. A lookup may give null, which is why the other methods
// test the pointers before use.
frmKivZip::frmKivZip(WindowPtr owner)
    : DataWindow(std::move(owner), "FRMKIVZIP", {{110, "KivZipFileCtrl"}}),
      fileField_(control<SingleLineEdit>(100)),
      passBox_(control<CheckBox>(103)),
      dllBox_(control<CheckBox>(112)),
      kivZipBox_(control<CheckBox>(113)),
      convert_(control<PushButton>(107)),
      ctrl_(control<KivZipFileCtrl>(110)),
      list_(control<ColumnListView>(111)),
      currentBar_(control<ProgressBar>(115)),
      currentName_(control<FixedText>(116)),
      sizeBar_(control<ProgressBar>(119)),
      filesBar_(control<ProgressBar>(120)),
      messages_(control<FixedText>(121)),
      menu_(std::make_shared<ListMenu>()) {
    Caption("Kiv Zip Test #1");
    Icon(ICON_ZIP());
    IconSm(ICON_ZIP());
    PostInit();
}

frmKivZip::~frmKivZip() = default;

void frmKivZip::PostInit() {
    if (list_) {
        using A = ColumnListView::Alignment;
        // These column names are keys: OnKivZipDirUpdate fills its cells by them and
        // fillFilesArgFromSelection reads "NAME", so a renamed column must change there as well.
        list_->AddColumn("CRYPT", "", 1, A::Left);
        list_->AddColumn("NAME", "File Name", 0, A::Left);
        list_->AddColumn("DATE", "Date", 8, A::Left);
        list_->AddColumn("TIME", "Time", 8, A::Left);
        list_->AddColumn("SIZE", "Size", 7, A::Right);
        list_->AddColumn("RATIO", "Ratio", 5, A::Left);
        list_->AddColumn("PACKED", "Packed", 7, A::Right);
        list_->AddColumn("ATTRIB", "Attributes", 5, A::Left);
        list_->AddColumn("PATH", "Path", 35, A::Left);
        list_->ContextMenu(menu_, [this](uint32_t id) { ListMenuCommand(id); });
        KivLWSelectEntireRow(*list_, true);
    }
    DllMsg(true);
    KivZipMsg(true);
    ZipFileName("");
}

std::shared_ptr<KivZipFile> frmKivZip::zipFile() const {
    return ctrl_ ? ctrl_->ZipFile() : nullptr;
}

// Sets the field and the control together; with only the field changed, the next
// storeBoundControls would bring the old text back.
void frmKivZip::ZipFileName(std::string_view path) {
    zipFileName_ = std::string(path);
    if (fileField_) fileField_->TextValue(zipFileName_);
}

void frmKivZip::PassChk(bool on) {
    passChk_ = on;
    if (passBox_) passBox_->Checked(on);
}

void frmKivZip::DllMsg(bool on) {
    dllMsg_ = on;
    if (dllBox_) dllBox_->Checked(on);
}

void frmKivZip::KivZipMsg(bool on) {
    kivZipMsg_ = on;
    if (kivZipBox_) kivZipBox_->Checked(on);
}

void frmKivZip::storeBoundControls() {
    if (fileField_) zipFileName_ = pathFromQString(fileField_->text());
    if (passBox_) passChk_ = passBox_->Checked();
    if (dllBox_) dllMsg_ = dllBox_->Checked();
    if (kivZipBox_) kivZipMsg_ = kivZipBox_->Checked();
}

// With `otherwiseRemove`, an extension other than .ZIP also gives "Remove SFX"; without it, only
// .ZIP and .EXE change the caption and other names leave it as it is. The comparison ignores case.
void frmKivZip::convertCaptionFor(const std::string& path, bool otherwiseRemove) {
    if (!convert_) return;
    const std::string ext = Upper(KivExtractFileExt(path));
    if (ext == ".ZIP")
        convert_->TextValue("Add SFX");
    else if (ext == ".EXE" || otherwiseRemove)
        convert_->TextValue("Remove SFX");
}

void frmKivZip::OpenPB() {
    KivOpenDialogEx dialog(handle());
    dialog.InitialFileName = zipFileName_;
    dialog.Filters = kArchiveFilters;
    dialog.Caption = "Choose a Zip File";
    // A cancelled dialog does not end the method: the name already in the field is then opened,
    // provided that its file exists.
    if (dialog.Show() && !dialog.FileName().empty()) ZipFileName(dialog.FileName());
    if (!fileExists(zipFileName_)) return;
    convertCaptionFor(zipFileName_, true);
    // Emptied before the name is handed over: rows of the earlier archive must not stay under the
    // new name, and emptying afterwards could wipe rows that the new name had brought in.
    if (list_) list_->DeleteAll();
    if (auto zip = zipFile()) zip->FileName(Value(zipFileName_));
}

void frmKivZip::CreatePB() {
    KivSaveAsDialogEx dialog(handle());
    dialog.Filters = kArchiveFilters;
    dialog.Caption = "Choose a Zip-File name";
    dialog.OkText = "Create";
    if (!dialog.Show() || dialog.FileName().empty()) return;
    std::string name = dialog.FileName();
    // "backup" becomes "backup.zip", while "backup.exe" stays as it is.
    if (KivExtractFileExt(name).empty()) name += ".zip";
    ZipFileName(name);
    convertCaptionFor(name, true);
    if (auto zip = zipFile()) zip->FileName(Value(zipFileName_));
}

void frmKivZip::AddPB() {
    auto zip = zipFile();
    if (!zip) return;
    if (zipFileName_.empty()) {
        // CreatePB hands the new name to the control itself. If its dialog is cancelled, the name
        // is still empty and there is nothing to add to.
        CreatePB();
        if (zipFileName_.empty()) return;
    } else {
        zip->FileName(Value(zipFileName_));
    }
    KivAddOptions options;
    AddWnd dialog(handle(), options);
    if (dialog.Show() == 0) return;
    // Names left by a refused operation must not ride along.
    zip->FilesArg()->Clear();
    for (const FileSpec& file : dialog.aSelected) zip->FilesArg()->Add(Value(file.FullPath()));
    // A value of true left from an earlier click on Cancel would be returned at the first progress
    // report of this operation.
    cancel_ = false;
    ProcessShow();
    zip->AddOptions = options;
    zip->CompressionLevel(Value(dialog.Level));
    const bool spanning = options.DiskSpan() || options.DiskSpanErase();
    if (spanning) {
        zip->MaxVolumeSize(dialog.MaxSize);
        zip->MinFreeVolumeSize(dialog.MinSize);
        zip->KeepFreeOnDisk1(dialog.MinDisk1);
    } else {
        // The control outlives this call, so the limits are set on this path too; otherwise those
        // of an earlier split set would still be in force.
        zip->MaxVolumeSize(0);
        zip->MinFreeVolumeSize(65536);
        zip->KeepFreeOnDisk1(0);
    }
    const bool added = zip->Add();
    ProcessHide();
    cancel_ = false;
    // A split set can end in a file other than the one named at the start, so the control and the
    // field move to the file written last.
    if (added && spanning && !zip->LastWrittenFile().empty()) {
        zip->FileName(Value(zip->LastWrittenFile()));
        ZipFileName(zip->FileName());
    }
}

// The caller must have checked that there is a zip file. Rows count from 1, so the search starts
// after 0 and ends at a result of 0 or less: with rows 2 and 5 selected, the loop sees 2, then 5,
// then stops. It takes the cell's value, which is the full listed name, and not the shorter text
// on screen.
void frmKivZip::fillFilesArgFromSelection() {
    auto zip = zipFile();
    zip->FilesArg()->Clear();
    if (!list_) return;
    for (int i = list_->NextSelected(0); i > 0; i = list_->NextSelected(i)) {
        const Value name = list_->CellValue(i, "NAME");
        if (name.isString()) zip->FilesArg()->Add(name);
    }
}

void frmKivZip::ExtractPB() {
    auto zip = zipFile();
    if (!zip || zipFileName_.empty() || !fileExists(zipFileName_)) return;
    KivExtractOptions options;
    ExtractWnd dialog(handle(), options);
    dialog.SELECT(list_ && list_->selectionModel()->hasSelection());
    dialog.DirName(KivExtractFilePath(zipFileName_));
    if (dialog.Show() == 0) return;
    // "All" is carried out as a selection of every row, so both choices fill FilesArg the same
    // way. SelectAll must therefore run before fillFilesArgFromSelection.
    if (dialog.lAll) SelectAll();
    fillFilesArgFromSelection();
    cancel_ = false;
    ProcessShow();
    zip->ExtractDir(Value(dialog.DirName()));
    // OverWrite as the dialog's box left it.
    zip->ExtractOptions = options;
    zip->Extract();
    ProcessHide();
    cancel_ = false;
}

void frmKivZip::DeletePB() {
    auto zip = zipFile();
    if (!zip || zipFileName_.empty() || !fileExists(zipFileName_)) return;
    DeleteWnd dialog(handle());
    dialog.SELECT(list_ && list_->selectionModel()->hasSelection());
    if (dialog.Show() == 0) return;
    if (dialog.lAll) SelectAll();
    // Must follow SelectAll, since only rows selected at this moment are passed to the deletion.
    fillFilesArgFromSelection();
    cancel_ = false;
    ProcessShow();
    zip->Delete();
    ProcessHide();
    cancel_ = false;
}

void frmKivZip::ConvertPB() {
    auto zip = zipFile();
    if (!zip) return;
    // The direction follows the control's own file name, not the text in the field. After a
    // conversion the field takes the name the control then holds, and the caption is chosen from
    // that name.
    const std::string current = Upper(zip->FileName());
    if (current.find(".ZIP") != std::string::npos) {
        KivSFXOptions options;
        options.Caption("KivZipTest Self-extracting Archive");
        SFXWnd dialog(handle(), options);
        if (dialog.Show() == 1) {
            zip->SFXOptions = options;
            zip->Convert2SFX();
            ZipFileName(zip->FileName());
        }
    } else if (current.find(".EXE") != std::string::npos) {
        zip->Convert2ZIP();
        ZipFileName(zip->FileName());
    }
    convertCaptionFor(zipFileName_, false);
}

void frmKivZip::CommentPB() {
    if (auto zip = zipFile()) KivMessageInfo(Value(zip->ZipComment()));
}

void frmKivZip::OkPB() {
    EndWindow();
}

// Only raises the flag; the running operation learns of it from the result of OnKivZipProgress.
// The click can arrive during the work because that method pumps events.
void frmKivZip::CancelPB() {
    cancel_ = true;
}

// One range for all rows: row by row, the selection grows by a range per row
// and every step compares the whole of it.
void frmKivZip::SelectAll() {
    // An empty list has no last row, so no range could be built from its corners.
    if (!list_ || list_->ItemCount() == 0) return;
    const QAbstractItemModel* model = list_->model();
    const QItemSelection all(model->index(0, 0),
                             model->index(model->rowCount() - 1, model->columnCount() - 1));
    list_->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
}

void frmKivZip::ClearAll() {
    if (list_) list_->selectionModel()->clearSelection();
}

// Pairs with ProcessHide around each operation. Both must list the same ids, or a control shown
// here would stay visible after the work.
void frmKivZip::ProcessShow() {
    for (int id : {116, 115, 120, 119, 117, 118})
        if (Control* c = control(id)) c->widget()->show();
}

void frmKivZip::ProcessHide() {
    for (int id : {116, 115, 120, 119, 117, 118})
        if (Control* c = control(id)) c->widget()->hide();
}

void frmKivZip::ButtonClick(const ControlEvent& event) {
    // Comes before the base class handles the click, so that handlers work with what the user has
    // just typed or ticked.
    storeBoundControls();
    DataWindow::ButtonClick(event);
    auto zip = zipFile();
    if (!zip) return;
    const std::string name = event.NameSym();
    if (name == "PASSCHK") {
        if (!passChk_) {
            zip->Password("");
            return;
        }
        // The password is asked for twice and reaches the control only when both entries agree. An
        // empty first entry or a mismatch sets the check box back to off.
        const std::string first =
            KivInputBox("Enter", "Password :", "", true, "&Ok", "&Cancel", handle(), true);
        if (first.empty()) {
            PassChk(false);
            return;
        }
        const std::string second =
            KivInputBox("Confirm", "Password :", "", true, "&Ok", "&Cancel", handle(), true);
        if (first != second) {
            KivMessageAlert(Value("Password don't match !"), Value("Error"));
            PassChk(false);
            return;
        }
        zip->Password(first);
    } else if (name == "KIVZIPMSG") {
        // The two switches are opposites: messages on means not unattended.
        zip->Unattended(!kivZipMsg_);
    }
}

// Progress reports pump events, so a request to close can arrive while an operation is still
// running inside one of this window's methods. It is refused until the work has ended.
bool frmKivZip::QueryClose() {
    auto zip = zipFile();
    return !(zip && zip->Processing());
}

// The working folder belongs to the whole process, not to this window; it is set back to the
// default after the base class has closed, and a failed change is passed over in silence.
void frmKivZip::Close() {
    DataWindow::Close();
    if (IsDefaultDbfDir()) return;
    const std::string folder = DefaultDbfDir();
    // An empty default leaves the working folder as it is.
    if (!folder.empty() && os::chdir(pathToUtf8(folder)) != 0) return;
}

// Finds the handler by name: a label named "DELETEPB" reaches DeletePB, as case is ignored. Only
// methods known to Qt's meta-object system and without parameters can be reached. The result is
// false when the id has no label or no method fits.
bool frmKivZip::ListMenuCommand(uint32_t id) {
    const HyperLabel* label = menu_ ? menu_->hyperLabel(id) : nullptr;
    if (!label) return false;
    const QByteArray wanted = QByteArray::fromStdString(label->Name().name()).toUpper();
    const QMetaObject* mo = metaObject();
    // Starting at this class's own offset keeps methods inherited from Qt and the base windows out
    // of reach of a label, while those of a derived class are still found.
    for (int i = frmKivZip::staticMetaObject.methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.parameterCount() == 0 && m.name().toUpper() == wanted)
            return m.invoke(this, Qt::DirectConnection);
    }
    return false;
}

Value frmKivZip::OnKivZipDirUpdate(KivZipFileCtrl& control) {
    if (!list_) return Value(false);
    list_->DeleteAll();
    const std::shared_ptr<KivArray> contents = control.ZipFile()->Contents();
    std::vector<std::vector<ListViewCell>> rows;
    rows.reserve(contents->Len());
    for (uint32_t i = 1; i <= contents->Len(); ++i) {
        const auto entry = contents->Get(i).as<KivZipDirEntry>();
        if (!entry) continue;
        // The listed name, as it is: "/" stays where it tells two entries apart.
        const std::string& name = entry->FileName();
        // Sizes are read as unsigned 32-bit numbers: 3000000000 held in a signed field would be
        // -1294967296 and would show as a negative size without the cast.
        const std::string size = std::to_string(static_cast<uint32_t>(entry->UncompressedSize()));
        const std::string packed = std::to_string(static_cast<uint32_t>(entry->CompressedSize()));
        const std::string ratio = std::to_string(entry->Ratio()) + "%";
        const std::string crypt = entry->Crypted() ? "*" : " ";
        // Each cell holds its column, the text shown and the value behind it. For
        // "docs/readme.txt" the NAME cell shows "readme.txt" but keeps the whole name, which the
        // extract and delete operations need to find the entry.
        rows.push_back({
            {"CRYPT", crypt, Value(crypt)},
            {"NAME", KivExtractFileName(name) + KivExtractFileExt(name), Value(name)},
            {"DATE", DToC(entry->FileDate()), Value(entry->FileDate())},
            {"TIME", entry->FileTime(), Value(entry->FileTime())},
            {"SIZE", size,
             Value(static_cast<int64_t>(static_cast<uint32_t>(entry->UncompressedSize())))},
            {"RATIO", ratio, Value(entry->Ratio())},
            {"PACKED", packed,
             Value(static_cast<int64_t>(static_cast<uint32_t>(entry->CompressedSize())))},
            {"ATTRIB", entry->Attributes(), Value(entry->Attributes())},
            {"PATH", KivExtractFilePath(name), Value(KivExtractFilePath(name))},
        });
    }
    list_->AddRows(rows);
    return Value(true);
}

// Returns true only after an alert has been shown, that is for a code other than 0; plain texts go
// to the message line. With dllMsg_ off, both kinds are dropped.
Value frmKivZip::OnKivZipMessage(KivZipFileCtrl&, int32_t code, const std::string& text) {
    if (!dllMsg_) return Value(false);
    if (code != 0) {
        KivMessageAlert(Value("Message #" + std::to_string(code) + "\r\n" + text),
                        Value("Error Message From Zip/Unzip DLL"));
        return Value(true);
    }
    if (messages_) messages_->TextValue(text);
    return Value(false);
}

void frmKivZip::resetBar(ProgressBar* bar) {
    if (!bar) return;
    bar->Range(1, 100);
    bar->Position(1);
}

// TOTALFILES and TOTALSIZE set the totals of a job and clear its counters, so they have to come
// before the files are counted. NEW starts a file, UPDATE reports progress in it and END clears
// its display. With 2 files and 1000 bytes in the job, NEW with 400 puts the files bar at 50
// percent; UPDATE with 100 then puts the current bar at 25 and the size bar at 10.
Value frmKivZip::OnKivZipProgress(KivZipFileCtrl&, const Symbol& event, const std::string& name,
                                  uint32_t value) {
    Progress& p = progress_;
    const std::string& e = event.name();
    if (e == "NEW") {
        if (currentName_) currentName_->TextValue(backslashed(name));
        resetBar(currentBar_);
        p.currentSize = value;
        p.currentDone = 0;
        // Counts files begun, not finished, so the files bar is full as soon as the last file
        // starts.
        ++p.filesStarted;
        if (filesBar_)
            filesBar_->Position(static_cast<int>(KivGetPercent(p.filesStarted, p.filesInJob)));
    } else if (e == "UPDATE") {
        // The value is the number of bytes since the last report, not a running total, so it is
        // added to both counters.
        p.currentDone += value;
        if (currentBar_)
            currentBar_->Position(static_cast<int>(KivGetPercent(p.currentDone, p.currentSize)));
        p.bytesDone += value;
        if (sizeBar_)
            sizeBar_->Position(static_cast<int>(KivGetPercent(p.bytesDone, p.totalBytes)));
    } else if (e == "END") {
        if (currentName_) currentName_->TextValue("");
        resetBar(currentBar_);
    } else if (e == "TOTALFILES") {
        resetBar(filesBar_);
        p.filesInJob = value;
        p.filesStarted = 0;
    } else if (e == "TOTALSIZE") {
        resetBar(sizeBar_);
        p.totalBytes = value;
        p.bytesDone = 0;
    }
    // Lets the bars repaint and a click on Cancel be handled while the operation holds the thread.
    // It comes before the return, so that such a click already counts in this answer.
    ui().pumpEvents();
    return Value(cancel_);
}

}  // namespace zorv
