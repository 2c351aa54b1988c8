#pragma once
// The box window's demonstration: free boxes, a grid of cells, scattered
// points and a court and time schedule, chosen from a context menu.

#include <random>
#include <string>

#include "lib/boxwindow/box_window.h"

namespace zorv {

class ComboBox;
class FixedText;

class frmDemoBoxWindow : public BoxWindow {
    Q_OBJECT
public:
    /// The demonstration window on `owner`, empty, with its status line.
    explicit frmDemoBoxWindow(WindowPtr owner = nullptr);

    /// Free boxes, lines and text, without navigation; returns the window.
    frmDemoBoxWindow& Demo_1();
    /// A grid of cells under column and row headers; returns the window.
    frmDemoBoxWindow& Demo_2();
    /// Scattered points on two axes; returns the window.
    frmDemoBoxWindow& Demo_3();
    /// A court and time schedule of one day; returns the window.
    frmDemoBoxWindow& Demo_4();
    /// The window's class information as a developer trace; returns the window.
    frmDemoBoxWindow& DemoClassInfo();
    /// The information text in a text box; returns the window.
    frmDemoBoxWindow& DemoInfo();
    /// Sets the standard pen and brush for a slot's status; returns the window.
    frmDemoBoxWindow& Demo_4StdBox(const std::string& slot);
    /// The slot's description, also shown in the status line.
    std::string Demo_4Stat(const std::string& slot);
    /// Decimal hours as hh:mm.
    static std::string Demo_4StrTime(double hours);
    /// The information text.
    static std::string DemoInfoText();

    BoxWindow& OnBoxClick(BoxWindowItemPtr item) override;
    BoxWindow& OnBoxNext(BoxWindowItemPtr item) override;
    BoxWindow& OnBoxDoubleClick(BoxWindowItemPtr item) override;
    BoxWindow& OnDrawFocussed(BoxWindowItemPtr item) override;
    void ListBoxSelect(const ControlEvent& event) override;

    /// The demonstration on show, 0 before the first.
    int dwDemoNr = 0;
    /// The status line's text.
    std::string StatusText() const;
    /// The combo box that keeps the keyboard focus.
    ComboBox* cbFake() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void start(int demo, const std::string& caption);
    void status(const std::string& text);
    /// Seeds the random numbers with the current drive's free space (in thousands, plus
    /// the seconds since midnight when asked).
    void seed(bool withSeconds);
    double random();

    std::mt19937 random_;
};

}  // namespace zorv
