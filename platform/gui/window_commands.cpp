/*
 * Ties a window's menu, toolbar and shortcut keys to its methods by command id. A triggered action
 * is traced back to its window by route, a key arrives through the QShortcut objects made from the
 * accelerator table, and both meet in runCommand, which gets a name from the menu and calls the
 * window's method of that name through Qt's meta-object system. The bars are placed by hand, and
 * the height they take is remembered so that a change moves the window's other children by just
 * the difference.
 */
#include "platform/gui/window_commands.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaMethod>
#include <QShortcut>
#include <QToolBar>

#include "platform/gui/data_window.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/virtual_keys.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// The window that shows an action: through the menu bar, a toolbar or a menu above it.
QWidget* windowShowing(QAction* action, int depth = 0) {
    // An item in a submenu climbs from menu to menu through each menuAction until one sits on a
    // bar; the depth limit ends the recursion should menus refer to each other in a circle.
    if (!action || depth > 32) return nullptr;
    for (QObject* o : action->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(o)) return bar->parentWidget();
        if (auto* tb = qobject_cast<QToolBar*>(o)) return tb->parentWidget();
        if (auto* m = qobject_cast<QMenu*>(o))
            if (QWidget* w = windowShowing(m->menuAction(), depth + 1)) return w;
    }
    return nullptr;
}

// Methods from this index on are the window class's own, not those of Qt or the GUI layer.
int ownMethodsFrom(const QMetaObject* mo) {
    static const QMetaObject* const bases[] = {
        &QObject::staticMetaObject,    &QWidget::staticMetaObject,
        &QDialog::staticMetaObject,    &QMainWindow::staticMetaObject,
        &GuiWindow::staticMetaObject,  &DialogWindow::staticMetaObject,
        &DataWindow::staticMetaObject,
    };
    // methodCount includes inherited methods, so the highest count among the library classes in
    // the chain is the index of the first own method: with 60 for GuiWindow and 64 for
    // DialogWindow, a dialog class starts at 64.
    int from = QObject::staticMetaObject.methodCount();
    for (const QMetaObject* m = mo; m; m = m->superClass())
        for (const QMetaObject* b : bases)
            if (m == b) from = std::max(from, b->methodCount());
    return from;
}

}  // namespace

WindowCommands::WindowCommands(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("zorvWindowCommands"));
    window->installEventFilter(this);
}

WindowCommands::~WindowCommands() {
    // The toolbar object owns its Qt toolbar: take it back from the window.
    if (toolbar_) toolbar_->qtoolbar()->setParent(nullptr);
}

WindowCommands& WindowCommands::of(QWidget* window) {
    if (WindowCommands* c = find(window)) return *c;
    return *new WindowCommands(window);  // a child of the window, which deletes it
}

WindowCommands* WindowCommands::find(const QWidget* window) {
    if (!window) return nullptr;
    // Direct children only, so that the commands of a window nested in this one are not taken for
    // its own.
    return window->findChild<WindowCommands*>(QStringLiteral("zorvWindowCommands"),
                                              Qt::FindDirectChildrenOnly);
}

bool WindowCommands::route(QAction* action) {
    WindowCommands* c = find(windowShowing(action));
    return c && c->runCommand(action->data().toUInt());
}

void WindowCommands::setMenu(std::shared_ptr<Menu> menu) {
    if (menu_) menu_->qmenu()->removeEventFilter(this);
    menu_ = std::move(menu);
    if (menu_) {
        menu_->qmenu()->installEventFilter(this);
        if (!bar_) bar_ = new QMenuBar(window_);
    } else if (bar_) {
        // Deleting the bar clears the QPointer, so the two calls below see no bar and arrange
        // gives its height back.
        delete bar_.data();
    }
    rebuildMenuBar();
    arrange();
}

void WindowCommands::rebuildMenuBar() {
    if (!bar_) return;
    bar_->clear();
    // The bar carries the same QAction objects as the menu, which is how windowShowing gets from
    // an item to this window.
    if (menu_) bar_->addActions(menu_->qmenu()->actions());
}

void WindowCommands::setToolbar(std::shared_ptr<Toolbar> toolbar) {
    if (toolbar_) toolbar_->qtoolbar()->setParent(nullptr);
    toolbar_ = std::move(toolbar);
    if (toolbar_) {
        toolbar_->qtoolbar()->setParent(window_);
        // Changing a widget's parent hides it, so it has to be shown again.
        toolbar_->qtoolbar()->show();
    }
    arrange();
}

void WindowCommands::arrange() {
    int height = 0;
    if (bar_) {
        bar_->setGeometry(0, 0, window_->width(), bar_->sizeHint().height());
        bar_->show();
        height += bar_->height();
    }
    if (toolbar_) {
        QToolBar* tb = toolbar_->qtoolbar();
        tb->setGeometry(0, height, window_->width(), tb->sizeHint().height());
        height += tb->height();
    }
    // With a menu bar of 22 and a toolbar of 30 the first shift is 52; when the toolbar goes,
    // height is 22 and the shift -30, which moves the children back up and shrinks the window.
    const int shift = height - top_;
    if (shift == 0) return;
    for (QObject* o : window_->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w == bar_ || (toolbar_ && w == toolbar_->qtoolbar())) continue;
        w->move(w->x(), w->y() + shift);
    }
    top_ = height;
    window_->resize(window_->width(), window_->height() + shift);
}

void WindowCommands::setAccelerator(HACCEL table) {
    for (const QPointer<QShortcut>& s : shortcuts_) delete s.data();
    shortcuts_.clear();
    accelerator_ = table;
    const auto entries = acceleratorEntries(table);
    if (!entries) return;
    for (const ACCEL& e : *entries) {
        // KEYF5 with FVIRTKEY and FCONTROL becomes Ctrl+F5; without FVIRTKEY the code is used as
        // the Qt key unchanged.
        const int key = (e.fVirt & FVIRTKEY) ? qtKeyOf(e.key) : e.key;
        if (!key) continue;
        int mods = 0;
        if (e.fVirt & FSHIFT) mods |= Qt::SHIFT;
        if (e.fVirt & FCONTROL) mods |= Qt::CTRL;
        if (e.fVirt & FALT) mods |= Qt::ALT;
        auto* s = new QShortcut(QKeySequence(key | mods), window_);
        s->setContext(Qt::WindowShortcut);
        const uint32_t cmd = e.cmd;
        connect(s, &QShortcut::activated, this, [this, table, cmd] {
            // A destroyed table translates no keys.
            if (accelerator_ == table && acceleratorEntries(table)) runCommand(cmd);
        });
        shortcuts_.emplace_back(s);
    }
}

bool WindowCommands::runCommand(uint32_t id) {
    // The method names come from the menu, so toolbar buttons and keys run nothing in a window
    // without one.
    if (!menu_) return false;
    const HyperLabel* label = menu_->hyperLabel(id);
    if (!label) return false;
    // A disabled item runs nothing, also not through its key.
    if (const QAction* a = menu_->action(id); a && !a->isEnabled()) return false;
    return invokeByName(label->Name().name());
}

bool WindowCommands::invokeByName(const std::string& name) {
    const QByteArray wanted = QByteArray::fromStdString(Upper(name));
    if (wanted.isEmpty()) return false;
    const QMetaObject* mo = window_->metaObject();
    // Starting past the library's methods keeps a label such as "close" from reaching
    // QWidget::close.
    for (int i = ownMethodsFrom(mo); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // Signals are left out. The direct call means that the method has already run when true is
        // returned; its own result is not looked at.
        if (m.access() == QMetaMethod::Public && m.parameterCount() == 0 &&
            (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method) &&
            m.name().toUpper() == wanted)
            return m.invoke(window_, Qt::DirectConnection);
    }
    return false;
}

bool WindowCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        if (bar_) bar_->resize(window_->width(), bar_->height());
        if (toolbar_)
            toolbar_->qtoolbar()->resize(window_->width(), toolbar_->qtoolbar()->height());
    } else if (menu_ && watched == menu_->qmenu() &&
               (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
        // QMenuBar does not follow the menu's action list, so additions and removals are copied
        // over here.
        rebuildMenuBar();
    }
    return QObject::eventFilter(watched, event);
}

void SetAccelerator(const Window& window, HACCEL table) {
    if (QWidget* w = window.widget()) WindowCommands::of(w).setAccelerator(table);
}

}  // namespace zorv
