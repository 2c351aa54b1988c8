/*
 * Wraps a QToolBar whose buttons are actions, each carrying its command id as data and its image
 * number as a property. A triggered action is handed to WindowCommands::route. The other calls
 * find buttons by scanning the actions for these values, so enabling or disabling an id reaches
 * every button that sends it.
 */
#include "platform/gui/toolbar.h"

#include <QApplication>
#include <QStyle>
#include <QToolButton>
#include <map>

#include "platform/gui/window_commands.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

// The desktop theme's icon of that name where the theme has one, else the style's.
QIcon buttonImage(int button) {
    struct Image {
        const char* themeName;
        QStyle::StandardPixmap fallback;
    };
    static const std::map<int, Image> images = {
        {IDT_NEW, {"document-new", QStyle::SP_FileIcon}},
        {IDT_OPEN, {"document-open", QStyle::SP_DialogOpenButton}},
        {IDT_CLOSE, {"window-close", QStyle::SP_DialogCloseButton}},
        {IDT_SAVE, {"document-save", QStyle::SP_DialogSaveButton}},
        {IDT_PRINT, {"document-print", QStyle::SP_DriveFDIcon}},
        {IDT_CUT, {"edit-cut", QStyle::SP_TrashIcon}},
        {IDT_COPY, {"edit-copy", QStyle::SP_FileLinkIcon}},
        {IDT_PASTE, {"edit-paste", QStyle::SP_DialogApplyButton}},
        {IDT_UNDO, {"edit-undo", QStyle::SP_ArrowBack}},
        {IDT_DELETE, {"edit-delete", QStyle::SP_DialogDiscardButton}},
        {IDT_FIND, {"edit-find", QStyle::SP_FileDialogContentsView}},
        {IDT_HELP, {"help-contents", QStyle::SP_MessageBoxQuestion}},
        {IDT_HOME, {"go-home", QStyle::SP_DirHomeIcon}},
        {IDT_PREVIOUS, {"go-previous", QStyle::SP_ArrowLeft}},
        {IDT_NEXT, {"go-next", QStyle::SP_ArrowRight}},
        {IDT_REFRESH, {"view-refresh", QStyle::SP_BrowserReload}},
        {IDT_STOP, {"process-stop", QStyle::SP_BrowserStop}},
    };
    const auto it = images.find(button);
    // A number without an entry still gets a visible, neutral icon.
    if (it == images.end())
        return QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
    const QString name = QString::fromLatin1(it->second.themeName);
    // Asked first because fromTheme gives an empty icon for a name the theme lacks.
    if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(it->second.fallback);
}

}  // namespace

Toolbar::Toolbar(WindowPtr owner, uint32_t id)
    : owner_(std::move(owner)), id_(id), bar_(std::make_unique<QToolBar>()) {
    bar_->setMovable(false);
    bar_->setFloatable(false);
    // Goes through the setter so that the Qt toolbar matches the stored style from the start.
    ButtonStyle(0);
}

Toolbar::~Toolbar() = default;

void Toolbar::AppendItem(int button, uint32_t commandId) {
    // A separator gets no command id, and its data would read as 0. The lookups below therefore
    // skip separators, or command id 0 would match them.
    if (button == IDT_SEPARATOR) {
        bar_->addSeparator();
        return;
    }
    QAction* a = bar_->addAction(buttonImage(button), QString());
    a->setData(QVariant::fromValue(commandId));
    a->setProperty("zorvButton", button);
    // The action is sender and context at once, so the connection ends with it and the captured
    // pointer cannot outlive it.
    QObject::connect(a, &QAction::triggered, a, [a] { WindowCommands::route(a); });
    // Applies the current flat setting, so buttons added after a call of `Flat` look like the
    // earlier ones.
    if (auto* b = qobject_cast<QToolButton*>(bar_->widgetForAction(a))) b->setAutoRaise(flat_);
}

void Toolbar::AddTipText(int button, uint32_t commandId, std::string_view tip) {
    // Image and id must both match, which tells apart two buttons that send the same command.
    for (QAction* a : bar_->actions())
        if (a->property("zorvButton").toInt() == button && a->data().toUInt() == commandId &&
            !a->isSeparator()) {
            // The text is set as well because it is what appears under the image when the style is
            // not 1.
            a->setText(pathToQString(tip));
            a->setToolTip(pathToQString(tip));
        }
}

void Toolbar::ButtonStyle(int style) {
    // Kept as passed: 7 looks like 0 but reads back as 7.
    buttonStyle_ = style;
    bar_->setToolButtonStyle(style == 1 ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
}

QSize Toolbar::ButtonSize() const {
    return bar_->iconSize();
}

void Toolbar::ButtonSize(QSize size) {
    bar_->setIconSize(size);
}

void Toolbar::Flat(bool on) {
    flat_ = on;
    // The cast yields null for a separator's widget, which is thereby skipped.
    for (QAction* a : bar_->actions())
        if (auto* b = qobject_cast<QToolButton*>(bar_->widgetForAction(a))) b->setAutoRaise(on);
}

void Toolbar::EnableItem(uint32_t commandId) {
    for (QAction* a : bar_->actions())
        if (!a->isSeparator() && a->data().toUInt() == commandId) a->setEnabled(true);
}

void Toolbar::DisableItem(uint32_t commandId) {
    for (QAction* a : bar_->actions())
        if (!a->isSeparator() && a->data().toUInt() == commandId) a->setEnabled(false);
}

QAction* Toolbar::action(uint32_t commandId) const {
    for (QAction* a : bar_->actions())
        if (!a->isSeparator() && a->data().toUInt() == commandId) return a;
    return nullptr;
}

}  // namespace zorv
