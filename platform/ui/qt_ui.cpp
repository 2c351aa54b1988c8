/*
 * Puts up Qt dialogs for the requests of the UI service and turns their outcome into platform
 * values: button ids, 1-based choices or library text. Text is converted to QString on the way in
 * and back on the way out, and names picked in a file dialog pass through chosenName, which can
 * refuse them. Most dialogs block until answered, while the progress and status windows stay open
 * beside the running code. The status window is shared between calls through status_, and it needs
 * pumped events to repaint.
 */
#include "platform/ui/qt_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"
#include "platform/settings/settings.h"

namespace zorv {
namespace {

// A message box that, without a Cancel button or a single OK button, cannot
// be answered by Escape or the close box (Qt would take "No" for them).
class AnswerBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // QtUi::messageBox clears this once it knows the buttons; both handlers below then swallow the
    // attempt to dismiss the box.
    bool escapeAnswers = true;

protected:
    // Accepting the event without calling the base class ends its handling here, so the box stays
    // open. Other keys still reach QMessageBox, which keeps Enter and the button shortcuts
    // working.
    void keyPressEvent(QKeyEvent* e) override {
        if (!escapeAnswers && e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    // An ignored close event leaves the window open, so exec() goes on waiting for a button.
    void closeEvent(QCloseEvent* e) override {
        if (!escapeAnswers) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
};

// A name a dialog starts from: Qt cannot show one that is not UTF-8, nor a
// name below it, so the dialog starts as it would without one.
QString dialogName(std::string_view path) {
    return os::qtName(pathToUtf8(path)).value_or(QString());
}

}  // namespace

QWidget* ownerWidget(const Window* owner) {
    return owner ? owner->widget() : nullptr;
}

// Splits the style into icon, button set, default button and window flags, runs the box, and maps
// the pressed Qt button back to its ID value through the same table that created the buttons.
int QtUi::messageBox(const MessageBoxRequest& r) {
    if (!r.trace) noteBox(r.style);
    AnswerBox box(ownerWidget(r.owner));
    box.setWindowTitle(pathToQString(r.caption));
    // With Qt's default automatic format, text that looks like HTML would be rendered as markup
    // instead of shown literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(pathToWidgetText(r.text));
    switch (r.style & MB_ICONMASK) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // The order of each list matters: the default button is picked by its position in it.
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
    switch (r.style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT},
                       {QMessageBox::Retry, IDRETRY},
                       {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES},
                       {QMessageBox::No, IDNO},
                       {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        default:
            buttons = {{QMessageBox::Ok, IDOK}};
            break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& b : buttons) all |= b.first;
    box.setStandardButtons(all);
    // The default button bits count in steps of 0x100, so MB_DEFBUTTON2 (0x100) gives index 1,
    // which is No in a Yes/No box. An index past the list leaves the choice to Qt.
    const size_t def = (r.style & MB_DEFMASK) >> 8;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].first);
    // Escape answers only where the box has a Cancel or a single OK button.
    if (all.testFlag(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box.setEscapeButton(buttons.front().first);
    else
        box.escapeAnswers = false;
    box.setWindowModality(Qt::ApplicationModal);
    if (r.style & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (r.style & MB_SETFOREGROUND) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    // exec() returns the value of the standard button that ended the box, so it compares directly
    // with the first half of each pair.
    const int pressed = box.exec();
    for (const auto& b : buttons)
        if (b.first == pressed) return b.second;
    // Reached when no listed button matches: a box with only OK counts as confirmed, any other as
    // cancelled.
    return buttons.size() == 1 ? buttons.front().second : IDCANCEL;
}

// Shows a read-only text window and returns at once. The dialog deletes itself when closed, by its
// button, by the user or by the countdown, so no pointer to it is kept here.
void QtUi::progressWindow(const ProgressRequest& r) {
    auto* dlg = new QDialog(ownerWidget(r.owner));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(pathToQString(r.caption));
    auto* layout = new QVBoxLayout(dlg);
    auto* text = new QPlainTextEdit(pathToWidgetText(r.text), dlg);
    text->setReadOnly(true);
    layout->addWidget(text);
    auto* close = new QPushButton(QStringLiteral("OK"), dlg);
    QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::close);
    layout->addWidget(close);
    dlg->resize(480, 320);
    // The countdown is in seconds, so 5 becomes 5000 ms; zero or less leaves the window open until
    // it is closed by hand. With dlg as context object, the timer does nothing once the dialog is
    // gone.
    if (r.countdown > 0) QTimer::singleShot(r.countdown * 1000, dlg, &QDialog::close);
    dlg->show();
}

// Choices are numbered from 1 for the caller and from 0 in Qt: a start of 3 preselects index 2,
// and picking index 2 returns 3. A start of 0 or less preselects the first item, and 0 as a result
// means cancelled.
int QtUi::choose(const ChoiceRequest& r) {
    QStringList items;
    for (const auto& c : r.choices) items << pathToQString(c);
    bool ok = false;
    const QString picked = QInputDialog::getItem(ownerWidget(r.owner), pathToQString(r.caption),
                                                 pathToWidgetText(r.text), items,
                                                 r.start > 0 ? r.start - 1 : 0, false, &ok);
    if (!ok) return 0;
    return static_cast<int>(items.indexOf(picked)) + 1;
}

// Confirming an empty field returns an empty string; only cancelling returns nothing.
std::optional<std::string> QtUi::lineInput(const LineInputRequest& r) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(ownerWidget(r.owner), pathToQString(r.caption), QString(),
                              QLineEdit::Normal, pathToQString(r.start), &ok);
    if (!ok) return std::nullopt;
    return fromQString(text);
}

// Has three forms: a folder choice, which ignores the filters, a dialog with a read-only box when
// the caller passes r.readOnly, and the static open or save dialogs otherwise. Each form returns
// nothing on cancel and sends a picked name through chosenName.
std::optional<std::string> QtUi::fileDialog(const FileDialogRequest& r) {
    QStringList filters;
    // Builds Qt's filter form: "Text" with "*.txt" becomes "Text (*.txt)". The entries are later
    // joined with ";;", Qt's separator between filters.
    for (const auto& [description, pattern] : r.filters)
        filters << pathToQString(description) + QStringLiteral(" (") + pathToQString(pattern) +
                       QStringLiteral(")");
    // Without a folder the file name stands alone, since a leading "/" would point it at the root
    // directory.
    const QString dir = dialogName(r.folder.empty() ? r.fileName : r.folder + "/" + r.fileName);
    if (r.chooseFolder) {
        const QString folder = QFileDialog::getExistingDirectory(
            ownerWidget(r.owner), pathToQString(r.caption), dialogName(r.folder));
        if (folder.isEmpty()) return std::nullopt;
        return chosenName(folder, r.owner);
    }
    if (r.readOnly) {
        // Qt's own dialog, with the read-only box under its fields.
        QFileDialog dlg(ownerWidget(r.owner), pathToQString(r.caption), dir, filters.join(";;"));
        // A native dialog has no Qt layout to hold the check box, so this must be set before the
        // layout is used below.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        auto* box = new QCheckBox(QStringLiteral("Read only"), &dlg);
        box->setChecked(*r.readOnly);
        // rowCount() is the first free row, so the box lands below the existing fields and spans
        // all columns.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout()))
            grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
        // Cancelling returns before the check box is read, so the caller's read-only flag keeps
        // its value.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        *r.readOnly = box->isChecked();
        return chosenName(dlg.selectedFiles().front(), r.owner);
    }
    const QString path =
        r.save ? QFileDialog::getSaveFileName(ownerWidget(r.owner), pathToQString(r.caption), dir,
                                              filters.join(";;"))
               : QFileDialog::getOpenFileName(ownerWidget(r.owner), pathToQString(r.caption), dir,
                                              filters.join(";;"));
    if (path.isEmpty()) return std::nullopt;
    return chosenName(path, r.owner);
}

// Creates the status window on first use and afterwards only changes its title and text; an empty
// text closes it.
void QtUi::status(const std::string& caption, const std::string& text) {
    if (text.empty()) {
        if (status_) status_->close();
        return;
    }
    // status_ is a QPointer and turns null when the dialog is deleted, so a window the user closed
    // is not touched after its deletion but built anew.
    if (!status_) {
        auto* w = new QDialog(nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(w);
        auto* label = new QLabel(w);
        label->setTextFormat(Qt::PlainText);
        // The label is not stored in a member; findChild below looks it up by this name, so both
        // strings must stay equal.
        label->setObjectName(QStringLiteral("statusLine"));
        label->setMinimumWidth(360);
        layout->addWidget(label);
        status_ = w;
        w->show();
    }
    status_->setWindowTitle(pathToQString(caption));
    if (auto* label = status_->findChild<QLabel*>(QStringLiteral("statusLine")))
        label->setText(pathToWidgetText(text));
    // Callers may be busy in a long task without an event loop running, so the new text is painted
    // only if events are handled here.
    pumpEvents();
}

// Uses the configured viewer, or the desktop's default application through xdg-open when none is
// set. True means that the start succeeded.
bool QtUi::openTextViewer(const std::string& path) {
    std::string program = Settings::instance().path("Programs", "TextViewerProgram");
    if (program.empty()) program = "xdg-open";
    return os::spawn_detached({pathToUtf8(program), pathToUtf8(path)}) == 0;
}

// The warning goes through messageBox, so a refused name also adds to the problem box count.
std::optional<std::string> QtUi::chosenName(const QString& shown, Window* owner) {
    if (const std::optional<OsPath> path = os::fromShownQtName(shown)) return pathFromUtf8(*path);
    messageBox({"Zorv waarschuwing",
                "Bestand " + pathFromQString(shown) +
                    " kan niet gekozen worden: de naam op schijf is geen UTF-8 en wordt net zo "
                    "getoond als een andere naam.\r\n\r\nGeef het bestand een andere naam en kies "
                    "het opnieuw.",
                MB_OK | MB_ICONWARNING, owner});
    return std::nullopt;
}

// Does nothing while no Qt application object exists, as there is no event queue to process then.
void QtUi::pumpEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Lets windows repaint without acting on clicks or keys; Qt keeps those queued for a later call
// that does accept input.
void QtUi::pumpEventsWithoutInput() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::optional<std::string> QtUi::inputBox(const InputBoxRequest& r) {
    if (r.dialog) return r.dialog();
    QInputDialog dlg(ownerWidget(r.owner));
    dlg.setWindowTitle(pathToQString(r.caption));
    dlg.setLabelText(pathToWidgetText(r.prompt));
    dlg.setTextValue(pathToQString(r.start));
    dlg.setTextEchoMode(r.masked ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText(pathToQString(r.okText));
    dlg.setCancelButtonText(pathToQString(r.cancelText));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return fromQString(dlg.textValue());
}

// Returns the chosen names, or an empty list when the dialog is cancelled or a name is refused.
// Unlike fileDialog it sets up a QFileDialog object, because the labels and the multiple choice
// are set on it.
std::vector<std::string> QtUi::fileDialogEx(const FileDialogExRequest& r) {
    const FileDialogRequest& b = r.base;
    QStringList filters;
    for (const auto& [description, pattern] : b.filters)
        filters << pathToQString(description) + QStringLiteral(" (") + pathToQString(pattern) +
                       QStringLiteral(")");
    QFileDialog dlg(ownerWidget(b.owner), pathToQString(b.caption), dialogName(b.folder));
    dlg.setNameFilters(filters);
    if (!b.fileName.empty()) dlg.selectFile(dialogName(b.fileName));
    dlg.setAcceptMode(b.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving takes precedence over r.multiple and allows a name that does not exist yet; opening
    // requires existing files.
    dlg.setFileMode(b.save       ? QFileDialog::AnyFile
                    : r.multiple ? QFileDialog::ExistingFiles
                                 : QFileDialog::ExistingFile);
    const std::pair<const std::string*, QFileDialog::DialogLabel> labels[] = {
        {&r.okText, QFileDialog::Accept},
        {&r.cancelText, QFileDialog::Reject},
        {&r.folderLabel, QFileDialog::LookIn},
        {&r.fileNameLabel, QFileDialog::FileName},
        {&r.fileTypesLabel, QFileDialog::FileType}};
    // An empty label text keeps Qt's own wording for that label.
    for (const auto& [text, label] : labels)
        if (!text->empty()) dlg.setLabelText(label, pathToQString(*text));
    std::vector<std::string> out;
    if (dlg.exec() != QDialog::Accepted) return out;
    // One name that cannot be taken refuses the whole choice.
    for (const QString& f : dlg.selectedFiles()) {
        std::optional<std::string> name = chosenName(f, b.owner);
        if (!name) return {};
        out.push_back(std::move(*name));
    }
    return out;
}

// Reports Wait only for an override wait cursor and Arrow for anything else. Asking for the shape
// already in force changes nothing, so repeated Wait calls do not pile up override cursors.
CursorShape QtUi::setCursor(CursorShape shape) {
    const QCursor* now = QApplication::overrideCursor();
    const CursorShape was =
        now && now->shape() == Qt::WaitCursor ? CursorShape::Wait : CursorShape::Arrow;
    if (shape == was || !qobject_cast<QApplication*>(QCoreApplication::instance())) return was;
    if (shape == CursorShape::Wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return was;
}

}  // namespace zorv
