// The zip engine: the file object, the archive, its options, errors, owners
// and boxes.

#include <memory>

#include "lib/zip/kiv_add_options.h"
#include "lib/zip/kiv_array.h"
#include "lib/zip/kiv_error.h"
#include "lib/zip/kiv_extract_options.h"
#include "lib/zip/kiv_file_bin.h"
#include "lib/zip/kiv_file_dialog_ex.h"
#include "lib/zip/kiv_format_dialog.h"
#include "lib/zip/kiv_input_dlg.h"
#include "lib/zip/kiv_open_dialog_ex.h"
#include "lib/zip/kiv_private_temp_dir.h"
#include "lib/zip/kiv_save_as_dialog_ex.h"
#include "lib/zip/kiv_sfx_options.h"
#include "lib/zip/kiv_span_state.h"
#include "lib/zip/kiv_zip_dir_entry.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_file_ctrl.h"
#include "lib/zip/kiv_zip_file_error.h"
#include "lib/zip/kiv_zip_owner.h"
#include "link_check.h"
#include "platform/os/file_handle.h"
#include "platform/ui/recording_ui.h"

namespace uses {
namespace {

using namespace zorv;

// Writes a small file, packs it into a new archive and follows the callbacks to their owner, then
// tries the errors, the control and the dialogs. CtrlOwner hands back what it is told, while
// ZipOwner keeps events, codes and updates for later checks. zip() must run fileObject() before
// archiveObject(), which adds the bin.dat left in dir. boxes() queues its answer on the recorder,
// so that has to be the installed UI service.
struct CtrlOwner : KivZipCtrlProgressOwner, KivZipCtrlMessageOwner, KivZipCtrlDirUpdateOwner {
    Value OnKivZipProgress(KivZipFileCtrl&, const Symbol&, const std::string&,
                           uint32_t value) override {
        return Value(int(value));
    }
    Value OnKivZipMessage(KivZipFileCtrl&, int32_t code, const std::string&) override {
        return Value(code);
    }
    Value OnKivZipDirUpdate(KivZipFileCtrl&) override { return Value(true); }
};

// Being a Window lets this object be passed to KivZipFile::create as owner; it has no widget to
// show. The callbacks store what they hear, because the checks come after the engine has returned.
struct ZipOwner : Window, KivZipProgressOwner, KivZipMessageOwner, KivZipDirUpdateOwner {
    QWidget* widget() const override { return nullptr; }
    Value OnKivZipProgress(const Symbol& event, const std::string&, uint32_t) override {
        progress.push_back(event.name());
        return Value(false);
    }
    Value OnKivZipMessage(int32_t code, const std::string&) override {
        messages.push_back(code);
        return Value();
    }
    Value OnKivZipDirUpdate() override {
        ++dirUpdates;
        return Value();
    }
    std::vector<std::string> progress;
    std::vector<int32_t> messages;
    int dirUpdates = 0;
};

void fileObject(const std::string& dir) {
    const std::string path = dir + "/bin.dat";
    {
        // The block destroys the writer before the same path is opened for reading.
        KivFileBin out{FileSpec(path)};
        check(out.Create() >= 0, "KivFileBin creates a file");
        check(out.Write("PK\x03\x04") == 4 && out.Size() == 4, "KivFileBin writes");
    }
    KivFileBin in(path);
    // The bytes are read with the lowest first: 50 4B 03 04 becomes 0x04034b50.
    check(in.Open(0) >= 0 && in.ReadDWord() == 0x04034b50, "KivFileBin reads back");
    check(in.FileSpec() && in.FileSpec()->Size() == 4, "KivFileBin names its file");
    FileHandle handle;
    char head[4] = {};
    // A second handle on the same file, while the first reader still exists; it checks the size
    // and the outer bytes without going through KivFileBin.
    check(handle.open(pathToUtf8(path), false) && handle.size() == 4 &&
              handle.readAt(0, head, 4) == 4 && head[0] == 'P' && head[3] == '\x04',
          "FileHandle reads what KivFileBin wrote");
    KivFileBin none;
    // A zero can also be a real byte, so the error code is what tells a failed read from a read of
    // 0.
    check(none.ReadByte() == 0 && none.ErrorCode() == KivFileBin::KIV_INVALID_HANDLE,
          "a KivFileBin without a file fails softly");
    KivSpanState span;
    span.oVolumeFile = std::make_unique<KivFileBin>(path);
    // closeVolume() leaves the KivFileBin object in place; the check after it still dereferences
    // oVolumeFile.
    span.closeVolume();
    check(span.oSpanTable.empty() && !span.oVolumeFile->IsOpen(), "KivSpanState closes its volume");
}

void archiveObject(const std::string& dir) {
    auto zip = KivZipFile::create(FileSpec(dir + "/none.zip"));
    // An archive that does not exist yet counts as empty, not as an error.
    check(zip->FilesCount() == 0 && zip->ErrCode() == 0, "KivZipFile of a missing archive");
    zip->FileName(FileSpec(dir + "/other.zip"));
    check(zip->FileName() == dir + "/other.zip", "KivZipFile takes a FileSpec");

    auto owner = std::make_shared<ZipOwner>();
    // The owner is shared: the local pointer keeps it alive too, so its records can be read after
    // the engine has used it.
    auto made = KivZipFile::create(Value(dir + "/made.zip"),
                                   Value(std::static_pointer_cast<Window>(owner)));
    made->Unattended(true);
    auto files = std::make_shared<KivArray>();
    files->Add(Value(dir + "/bin.dat"));
    made->FilesArg(Value(files));
    // Add() must succeed before the contents are read again; the one entry is bin.dat.
    check(made->Add() && made->UpdateContents().FilesCount() == 1, "KivZipFile adds a file");
    check(!owner->progress.empty() && owner->dirUpdates > 0,
          "KivZipProgressOwner and KivZipDirUpdateOwner hear of it");
    // Get() counts from 1, so this is the first entry. Its size of 4 is that of the bytes written
    // by fileObject().
    const auto entry = made->Contents()->Get(1).as<KivZipDirEntry>();
    check(entry && entry->UncompressedSize() == 4, "KivZipDirEntry of the added file");
    const KivZipMessageOwner& messages = *owner;
    // Goes back from the interface to the ZipOwner, whose list of codes must still be empty after
    // the add.
    check(dynamic_cast<const ZipOwner&>(messages).messages.empty(),
          "KivZipMessageOwner heard no fault");

    KivAddOptions add;
    // With an argument these members set the option, without one they return it.
    add.RecurseDirs(true);
    KivExtractOptions extract;
    extract.OverWrite(true);
    KivSFXOptions sfx;
    sfx.Caption("Uitpakken");
    check(add.RecurseDirs() && extract.OverWrite() && sfx.Caption() == "Uitpakken",
          "KivAddOptions, KivExtractOptions and KivSFXOptions");
    KivArray array(Value::array({"b", "a"}));
    array.Sort();
    // "b", "a" becomes "a", "b", so position 1 holds "a".
    check(array.Len() == 2 && array.Get(1) == Value("a"), "KivArray sorts");
}

void errorsAndOwners() {
    const KivError error("kapot", "ROUTINE");
    check(error.description() == "kapot" && error.routine() == "ROUTINE", "KivError");
    // The error carries no archive, only a code, and must still give a text.
    const KivZipFileError zipError(nullptr, 1);
    check(!zipError.description().empty(), "KivZipFileError has a text");
    {
        // active() is asked while the scope is alive; the block ends it before the control is
        // tried.
        RecoverScope scope;
        check(RecoverScope::active(), "RecoverScope is active inside");
    }
    KivZipFileCtrl control;
    KivZipProgressOwner& progress = control;
    KivZipMessageOwner& message = control;
    KivZipDirUpdateOwner& update = control;
    // With nobody to ask, progress and message give false, but a directory update still gives an
    // object.
    check(progress.OnKivZipProgress(Symbol("P"), "", 1) == Value(false) &&
              message.OnKivZipMessage(1, "") == Value(false) &&
              update.OnKivZipDirUpdate().isObject() && control.ZipFile(),
          "KivZipFileCtrl without an owner answers no");
    CtrlOwner owner;
    KivZipCtrlProgressOwner& ctrlProgress = owner;
    KivZipCtrlMessageOwner& ctrlMessage = owner;
    KivZipCtrlDirUpdateOwner& ctrlUpdate = owner;
    // Each callback gives back its own argument, 5 and 3, or a fixed true, so a call that reached
    // the wrong method would show.
    check(ctrlProgress.OnKivZipProgress(control, Symbol("P"), "", 5) == Value(5) &&
              ctrlMessage.OnKivZipMessage(control, 3, "") == Value(3) &&
              ctrlUpdate.OnKivZipDirUpdate(control) == Value(true),
          "KivZipCtrlProgressOwner, KivZipCtrlMessageOwner and KivZipCtrlDirUpdateOwner");
}

void boxes(const std::string& dir) {
    KivPrivateTempDir temp;
    check(temp.Create(dir) && !temp.Path().empty(), "KivPrivateTempDir");
    auto& recorder = dynamic_cast<RecordingUi&>(ui());
    // Queued before Show(), which takes it; FileName() then gives this path.
    recorder.answerFiles({dir + "/chosen.zip"});
    KivOpenDialogEx open;
    KivFileDialogEx& dialog = open;
    check(dialog.Show() && dialog.FileName() == dir + "/chosen.zip",
          "KivOpenDialogEx and KivFileDialogEx");
    KivSaveAsDialogEx save;
    save.Caption = "Opslaan";
    KivFormatDialog format;
    // Neither dialog is shown: no names are chosen, the drive has its starting value and the
    // return code is still 0.
    check(save.FileNames().empty() && format.Drive == "A" && format.LastReturnCode() == 0,
          "KivSaveAsDialogEx and KivFormatDialog");
    KivInputDlg input;
    input.Prompt("Naam");
    // The input field exists before the dialog is shown, so its text can be reached early.
    check(input.Prompt() == "Naam" && input.valueText() != nullptr, "KivInputDlg");
}

}  // namespace

void zip(const std::string& dir) {
    fileObject(dir);
    archiveObject(dir);
    errorsAndOwners();
    boxes(dir);
}

}  // namespace uses
