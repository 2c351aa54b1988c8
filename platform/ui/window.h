#pragma once
// A window as the runtime's objects see it: an object that stands for a Qt
// widget.  The window classes of the GUI layer derive from it.

#include <QPointer>
#include <QWidget>
#include <string>

#include "platform/runtime/value.h"
#include "zorv_alg_export.h"

namespace zorv {

class ZORV_ALG_EXPORT Window : public Object {
public:
    std::string className() const override { return "WINDOW"; }
    /// The widget that shows this window; null once it has been destroyed.
    virtual QWidget* widget() const = 0;
};
using WindowPtr = std::shared_ptr<Window>;

/// A Window over an existing widget, which it does not own.
class WidgetWindow : public Window {
public:
    explicit WidgetWindow(QWidget* w) : widget_(w) {}
    QWidget* widget() const override { return widget_.data(); }

private:
    QPointer<QWidget> widget_;
};

/// The window a value holds, or null when it holds none.
inline WindowPtr asWindow(const Value& v) {
    return v.as<Window>();
}

}  // namespace zorv
