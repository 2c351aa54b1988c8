/*
 * Builds a window from a named dialog template and routes its events to virtual methods. The
 * constructor finds the template; build then places the window, creates the controls through
 * ControlFactory, binds them and stores them in controls_, which the lookups search. A click goes
 * through dispatchClick to a method named like the control or else to ButtonClick, and a close
 * asks QueryClose before it calls Close. handle() gives other code a shared object that refers to
 * the window without owning it.
 */
#include "platform/gui/gui_window.h"

#include <QCloseEvent>
#include <QMetaMethod>

#include "platform/gui/canvas_coordinates.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/template_library.h"
#include "platform/gui/window_styles.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// The runtime object of a GUI window.
class GuiWindowHandle : public Window {
public:
    // metaObject() is virtual and the name is read once, so a handle made while a base constructor
    // still runs would keep the base's class name.
    explicit GuiWindowHandle(GuiWindow* w)
        : window_(w), className_(Upper(w->metaObject()->className())) {}
    std::string className() const override { return className_; }
    QWidget* widget() const override { return window_.data(); }

private:
    QPointer<GuiWindow> window_;
    std::string className_;
};

}  // namespace

GuiWindow::GuiWindow(WindowPtr owner, std::string_view templateName, Qt::WindowFlags flags,
                     const ControlClasses& classes)
    : QDialog(owner ? owner->widget() : nullptr, flags), owner_(std::move(owner)) {
    connect(&timer_, &QTimer::timeout, this, [this] { Timer(); });
    template_ = TemplateLibrary::find(templateName);
    // A missing template leaves a window of 200 x 100 without controls, and dialogTemplate() stays
    // null.
    if (!template_) {
        ui().messageBox({"Zorv foutmelding",
                         "Dialog template " + std::string(templateName) + " not found.", 0x10,
                         owner_.get(), true});
        resize(200, 100);
        return;
    }
    build(*template_, classes);
}

GuiWindow::~GuiWindow() = default;

void GuiWindow::build(const DialogTemplate& t, const ControlClasses& classes) {
    const QFont font = mappedFont(t.font);
    setFont(font);
    setObjectName(pathToQString(t.name));
    setWindowTitle(pathToQString(t.caption));
    const QRect r = dluToPixels(t.x, t.y, t.cx, t.cy);
    resize(r.size());
    QPoint at = r.topLeft();
    if (const QWidget* o = parentWidget()) {
        at += o->mapToGlobal(QPoint(0, 0));
        // DS_CENTER replaces the template's position: an owner centred at (500, 400) on the screen
        // and a size of 200 x 100 give (400, 350).
        if (t.style & DS_CENTER)
            at = o->mapToGlobal(o->rect().center()) - QPoint(r.width() / 2, r.height() / 2);
    }
    move(at);
    for (const ControlTemplate& c : t.controls) {
        const auto it = classes.find(c.id);
        Control* control =
            ControlFactory::create(c, it == classes.end() ? std::string() : it->second, this);
        // An unknown class costs a message and that one control; no null pointer gets into
        // controls_.
        if (!control) {
            ui().messageBox({"Zorv foutmelding",
                             "Control class " + (it == classes.end() ? c.className : it->second) +
                                 " of " + t.name + " is not known.",
                             0x10, owner_.get(), true});
            continue;
        }
        control->bind(c, font);
        controls_.push_back(control);
    }
    // A child dialog's frame holds the whole dialog, also a control that reaches past its edge.
    if (t.isChild()) {
        // A dialog of 300 x 200 with a control whose right side is at 320 becomes 320 x 200.
        QRect all(QPoint(0, 0), r.size());
        for (const Control* c : controls_) all |= c->widget()->geometry();
        resize(all.size());
    }
}

WindowPtr GuiWindow::handle() {
    if (!handle_) handle_ = std::make_shared<GuiWindowHandle>(this);
    return handle_;
}

Control* GuiWindow::control(int id) const {
    for (Control* c : controls_)
        if (c->controlId() == id) return c;
    return nullptr;
}

Control* GuiWindow::control(std::string_view name) const {
    const std::string wanted = Upper(name);
    for (Control* c : controls_)
        if (c->NameSym() == wanted) return c;
    return nullptr;
}

std::string GuiWindow::Caption() const {
    return pathFromQString(windowTitle());
}

void GuiWindow::Caption(std::string_view caption) {
    setWindowTitle(pathToQString(caption));
}

void GuiWindow::Icon(const zorv::Icon& icon) {
    icon_ = icon;
    setWindowIcon(icon.qicon());
}

void GuiWindow::IconSm(const zorv::Icon& icon) {
    iconSm_ = icon;
    // A Qt window has one icon, so the small one is shown just while no large one is set.
    if (icon_.isNull()) setWindowIcon(icon.qicon());
}

QPoint GuiWindow::Origin() const {
    return canvasOrigin(this, owner_ ? owner_->widget() : nullptr);
}

void GuiWindow::Origin(QPoint origin) {
    setCanvasOrigin(this, origin, owner_ ? owner_->widget() : nullptr);
}

void GuiWindow::RegisterTimer(int seconds, bool oneTime) {
    timer_.stop();
    if (seconds <= 0) return;
    timer_.setSingleShot(oneTime);
    timer_.start(seconds * 1000);
}

void GuiWindow::EnableBorder(int borderStyle) {
    // Equal minimum and maximum sizes stop the sizing; the other branch lifts both limits again.
    if (borderStyle == 2)
        setFixedSize(size());
    else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void GuiWindow::EnableMaxBox(bool on) {
    // Changing a window flag hides a window that is on the screen, so its state is read first and
    // show() brings it back.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowMaximizeButtonHint, on);
    if (shown) show();
}

void GuiWindow::ListBoxSelect(const ControlEvent&) {}

void GuiWindow::ButtonClick(const ControlEvent&) {}

bool GuiWindow::QueryClose() {
    return true;
}

void GuiWindow::Close() {}

void GuiWindow::Timer() {}

// A control named OKBUTTON calls a public okButton() without parameters that a derived class
// declares as a slot or invokable. The search starts behind GuiWindow's own methods, so a button
// named CLOSE does not hit QWidget's close(). An empty name goes straight to ButtonClick.
void GuiWindow::dispatchClick(Control& control) {
    const QByteArray wanted = QByteArray::fromStdString(control.NameSym());
    const QMetaObject* mo = metaObject();
    // The handlers of the classes derived from this one, not Qt's own methods.
    for (int i = GuiWindow::staticMetaObject.methodCount();
         !wanted.isEmpty() && i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.access() == QMetaMethod::Public && m.parameterCount() == 0 &&
            (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method) &&
            m.name().toUpper() == wanted) {
            m.invoke(this, Qt::DirectConnection);
            return;
        }
    }
    ButtonClick(ControlEvent(control));
}

void GuiWindow::dispatchSelect(Control& control) {
    ListBoxSelect(ControlEvent(control));
}

void GuiWindow::closeEvent(QCloseEvent* event) {
    // A refusal ignores the event, which keeps the window open, and Close() is then not called.
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Close();
}

}  // namespace zorv
