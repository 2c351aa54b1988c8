/*
 * Lets the user choose a target folder through an edit field and a folder tree that is read from
 * disk one level at a time. Folders in the tree are keyed by their full path with a closing "/",
 * so a key can go into the field as it is and typed text can be looked up as a key. Each item's
 * value is an array of a flag, whether its folder has been read, and its path; expanding an item
 * whose flag is false runs Recurse. The extract options stay untouched until PBOk has accepted the
 * folder.
 */
#include "lib/zipwindows/extract_wnd.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "lib/zip/kiv_disks.h"
#include "lib/zip/kiv_message_boxes.h"
#include "lib/zip/kiv_paths.h"
#include "lib/zipwindows/zip_icons.h"
#include "platform/gui/check_box.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/radio_button_group.h"
#include "platform/gui/single_line_edit.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// The folder's subfolders sorted by name (case ignored), and whether it holds any entry.
struct Listing {
    std::vector<std::string> folders;
    bool any = false;
};

Listing list(const std::string& folder) {
    Listing out;
    const OsPath osFolder = pathToUtf8(folder);
    for (const OsPath& entry : os::directory_entries(osFolder)) {
        out.any = true;
        if (os::is_directory(osFolder / entry)) out.folders.push_back(pathFromUtf8(entry));
    }
    std::sort(
        out.folders.begin(), out.folders.end(), [](const std::string& a, const std::string& b) {
            return QString::compare(pathToQString(a), pathToQString(b), Qt::CaseInsensitive) < 0;
        });
    return out;
}

// Files count too, without a test of what each entry is. A folder with only files therefore gets a
// placeholder as well, which Recurse later deletes without putting anything in its place.
bool holdsAnything(const std::string& folder) {
    return !os::directory_entries(pathToUtf8(folder)).empty();
}

// The path with "\" read as "/".
std::string slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Restores the earlier cursor on every way out of a scope. Copying is deleted because a copy would
// restore it a second time, and too early.
class WaitCursor {
public:
    WaitCursor() : before_(ui().setCursor(CursorShape::Wait)) {}
    ~WaitCursor() { ui().setCursor(before_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CursorShape before_;
};

}  // namespace

ExtractWnd::ExtractWnd(WindowPtr owner, KivExtractOptions& options)
    : DialogWindow(std::move(owner), "EXTRACTWND", true),
      oXtract(options),
      folder_(control<SingleLineEdit>(100)),
      tree_(control<TreeView>(101)),
      files_(control<RadioButtonGroup>(102)),
      mode_(control<RadioButtonGroup>(105)) {
    if (files_)
        files_->FillUsing({{control<RadioButton>(103), "S"}, {control<RadioButton>(104), "A"}});
    if (mode_)
        mode_->FillUsing({{control<RadioButton>(106), "N"},
                          {control<RadioButton>(107), "F"},
                          {control<RadioButton>(108), "U"}});
    if (folder_) {
        // textEdited reports the user's typing but not text set by code, so a folder chosen in the
        // tree does not come back here as an edit.
        connect(folder_, &QLineEdit::textEdited, this, [this] { EditChange(); });
        // With drops refused by the field, Qt offers them to the dialog, where eventFilter takes
        // them.
        folder_->setAcceptDrops(false);
    }
    setAcceptDrops(true);
    installEventFilter(this);
    PostInit();
}

std::string ExtractWnd::DirName() const {
    return folder_ ? pathFromQString(folder_->text()) : std::string();
}

void ExtractWnd::DirName(std::string_view folder) {
    if (folder_) folder_->TextValue(folder);
}

// Gives an unread item one child, so that it can be expanded at all. The child's key is the
// parent's plus "DUMMY", for example "/home/docs/DUMMY", and Recurse builds the same key to delete
// it.
void ExtractWnd::addPlaceholder(const std::string& key, const std::string& text,
                                const char* value) {
    tree_->AddItem(key, {key + "DUMMY", text, Value::array({Value(false), Value(value)}), 0, 0});
}

void ExtractWnd::PostInit() {
    if (tree_) {
        tree_->ImageList({FLOPPY().qicon(), HARDDISK().qicon(), NETWORK().qicon(), CDROM().qicon(),
                          CLOSE().qicon(), OPEN().qicon()});
        for (const Value& drive : KivGetLogicalDrivesArray()) {
            const ArrayPtr d = drive.asArray();
            const std::string root = (*d)[0].asString();
            const int type = (*d)[1].asInteger();
            if (type == 0 || type == 1) continue;
            // Image numbers count from 1 in the list above: type 2 gives image 1, the floppy, and
            // type 3 gives image 2, the hard disk. Folders use 5 and 6, closed and open. A root
            // the tree does not take gets no placeholder.
            if (!tree_->AddItem("", {root, root, Value::array({Value(false), Value(root)}),
                                     type - 1, type - 1}))
                continue;
            addPlaceholder(root, "DUMMY", "Dummy");
        }
    }
    // An untouched dialog overwrites, as the window did before it asked.
    if (auto* overwrite = control<CheckBox>(109)) overwrite->Checked(true);
    if (mode_) mode_->Value("N");
    if (folder_) folder_->setFocus();
}

void ExtractWnd::SELECT(bool lSelected) {
    if (files_) {
        if (lSelected) {
            files_->Value("S");
        } else {
            if (RadioButton* b = files_->button("S")) b->Disable();
            files_->Value("A");
        }
    }
    if (folder_) folder_->setFocus();
}

void ExtractWnd::TreeViewItemExpanding(TreeView&, const std::string& key) {
    const Value v = tree_->GetItem(key).value;
    if (v.isArray() && !v.asArray()->empty() && v.asArray()->front().isLogic() &&
        !v.asArray()->front().asLogic())
        Recurse(key);
}

void ExtractWnd::Recurse(const std::string& key) {
    if (!tree_ || !tree_->HasItem(key)) return;
    WaitCursor wait;
    const Value v = tree_->GetItem(key).value;
    const std::string path =
        v.isArray() && v.asArray()->size() > 1 ? (*v.asArray())[1].asString() : key;
    // Marked as read before the folder is listed, so that another expansion does not add the same
    // subfolders again.
    tree_->SetItemValue(key, Value::array({Value(true), Value(path)}));
    const Listing listing = list(path);
    tree_->DeleteItem(path + "DUMMY");
    for (const std::string& name : listing.folders) {
        const std::string child = path + name + "/";
        if (!tree_->AddItem(key, {child, name, Value::array({Value(false), Value(child)}), 5, 6},
                            true))
            continue;
        // A folder that holds anything gets an expand button.
        if (holdsAnything(child)) addPlaceholder(child, name, "DUMMY");
    }
}

void ExtractWnd::TreeViewSelectionChanged(TreeView&, const std::string& key) {
    if (folder_ && !key.empty()) folder_->TextValue(key);
}

void ExtractWnd::EditChange() {
    if (!tree_ || !folder_) return;
    const std::string text = slashed(pathFromQString(folder_->text()));
    // Expands from the top down, because a folder's key exists only once its parent has been read.
    // For "/home/docs/" the keys are "/", "/home/" and "/home/docs/".
    for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1))
        tree_->Expand(text.substr(0, at + 1));
    if (tree_->HasItem(text)) {
        tree_->SelectItem(text);
        // Selecting the item can rewrite the field through TreeViewSelectionChanged; the cursor
        // goes to the end so that typing can go on.
        folder_->setCursorPosition(static_cast<int>(folder_->text().size()));
    }
}

void ExtractWnd::Drop(const std::vector<std::string>& files) {
    if (!files.empty() && folder_) folder_->TextValue(files.front() + "/");
}

bool ExtractWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && (event->type() == QEvent::DragEnter || event->type() == QEvent::Drop)) {
        // The cast holds for both events, since Qt's drag-enter event derives from QDropEvent. The
        // enter event has to be accepted too, or no drop follows.
        auto* drop = static_cast<QDropEvent*>(event);
        std::vector<std::string> files;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile()) files.push_back(pathFromQString(url.toLocalFile()));
        if (files.empty()) return false;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) Drop(files);
        return true;
    }
    return DialogWindow::eventFilter(watched, event);
}

void ExtractWnd::PBOk() {
    // The engine extracts into the working folder when the target is no
    // folder: refuse it, and leave the dialog open to choose another.
    const std::string folder = DirName();
    if (!KivIsDir(folder)) {
        KivMessageAlert(Value("Folder " + folder + " does not exist"));
        if (folder_) folder_->setFocus();
        return;
    }
    auto box = [this](int id) {
        const auto* b = control<CheckBox>(id);
        return b && b->Checked();
    };
    oXtract.DirNames(box(110));
    oXtract.OverWrite(box(109));
    const std::string mode = mode_ ? mode_->Value() : "N";
    // "N" leaves both switches as the caller set them; "F" and "U" turn one on and the other off.
    if (mode != "N") {
        oXtract.Freshen(mode == "F");
        oXtract.Update(mode == "U");
    }
    lAll = files_ && files_->Value() == "A";
    EndDialog(1);
}

void ExtractWnd::PBCancel() {
    EndDialog(0);
}

}  // namespace zorv
