#pragma once
// A data window whose canvas shows named boxes: they are drawn one item at a
// time, kept for repainting, picked with the mouse, focused and walked with
// the navigation keys; the window can run modally with a loop of its own.
// Coordinates in the lists are canvas pixels: origin lower left, Y upward.

#include <QEventLoop>
#include <QKeyEvent>
#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/boxwindow/box_window_item.h"
#include "lib/boxwindow/key_down_owner.h"
#include "platform/gui/data_window.h"

namespace zorv {

class BoxWindow : public DataWindow, public ComboKeyOwner {
    Q_OBJECT
public:
    /// One named box: the item itself, its bounding box and its lower-left corner.
    struct NamedBox {
        BoxWindowItemPtr item;
        QRect boundingBox;
        Point origin;
    };

    /// A box window on `owner` over the template `templateName`, with its defaults
    /// and empty lists.
    BoxWindow(WindowPtr owner, std::string_view templateName);
    ~BoxWindow() override;

    uint32_t dwUnitHeight = 10;
    uint32_t dwUnitWidth = 10;
    float rXIsSame = -1;
    float rYIsSame = -1;
    bool lBoxDefUnitsNotPixels = true;
    bool lBoxDefUpperNotLowerOrigin = true;
    Pen pBoxDefStdPen;
    Brush bBoxDefStdBrush;
    Font fTextDefStdFont{"Arial", 8};
    Color cTextDefStdColor;
    float rTextDefFontHeight = 0;
    Pen pBoxDefFocusPen;
    Brush bBoxDefFocusBrush;
    Font fTextDefFocusFont{"Arial", 8};
    Color cTextDefFocusColor;
    std::string cNavKeysToBeUsed;

    /// Sets the default fields; returns the window.
    BoxWindow& InitDefault();
    /// Empties the lists and forgets the focus (the canvas stays); returns the window.
    BoxWindow& InitDraw();
    /// Erases the canvas, then `InitDraw`; returns the window.
    BoxWindow& BoxClear();
    /// A new item with the window's defaults; a negative width or height counts as missing.
    BoxWindowItemPtr DefaultBoxWindowItem(const std::string& name = {}, float originX = 0,
                                          float originY = 0, float width = 1, float height = 1,
                                          const std::string& text = {}) const;
    /// Draws the item now and keeps its records; the number of its named box, 0 for none.
    /// A null item is reported and a default item drawn instead.
    uint32_t BoxDraw(BoxWindowItemPtr item, const std::string& drawMode = {});
    /// The text without leading and trailing line feeds, carriage returns and spaces.
    static std::string TrimSpecial(const std::string& text);
    /// Erases the canvas and paints every kept record again; returns nil.
    Value Expose();
    /// Shows a message: "SU-" nothing, "SU" a developer trace, any other mode a text box.
    BoxWindow& Msg(std::string_view mode, std::string_view text);
    /// The window's fields and those of the focused item as labelled lines.
    std::string ClassInfo() const;

    /// The kept drawing records, in DrawObjects form with canvas points.
    const Value& DrawObjectList() const { return aDrawObjects_; }
    /// The named boxes; a box's number is its index from 1.
    const std::vector<NamedBox>& NamedBoxItems() const { return aNamedBoxItems_; }
    /// How many records the last focus change added.
    uint32_t FocusDrawObjects() const { return dwFocusDrawObjects_; }
    /// Number of the focused named box, 0 for none.
    uint32_t FocusElement() const { return dwFocusElement_; }

    // Focus and navigation.

    /// Moves the focus to the item; returns the window.
    BoxWindow& BoxDrawFocussed(BoxWindowItemPtr item);
    /// Moves the focus to named box n, or tells that it does not exist; returns the window.
    BoxWindow& BoxDrawFocussedNr(int64_t n);
    /// The focused item.
    BoxWindowItemPtr FocusBoxWindowItem() const { return oFocusBoxWindowItem_; }
    /// The number of the first named box holding the canvas point, 0 for none.
    uint32_t FindNamedBoxItem(const Point& point) const;
    /// A mouse button went down at the canvas point; returns nil.
    Value MouseButtonDown(const Point& point);
    /// A double click at the canvas point; returns nil.
    Value MouseButtonDoubleClick(const Point& point);
    /// TRUE when the key moved the focus.
    bool NextNamedBoxItem(uint16_t keyCode);
    bool OnComboKeyDown(uint16_t keyCode) override { return NextNamedBoxItem(keyCode); }

    /// What a help request says of its origin, as the help message carries it.
    struct HelpInfo {
        uint32_t cbSize = 28;
        int iContextType = 1;  ///< 1: a window
        int iCtrlId = 0;
        const QWidget* hItemHandle = nullptr;
        uint32_t dwContextId = 0;
        Point mousePos{0, 0};
    };
    /// F1 without Shift or Ctrl asks the window itself for help; other keys go to
    /// the window's own key-up handling.
    BoxWindow& KeyUp(QKeyEvent* event);
    /// The window's help handling; nothing by default, a derived window shows its help.
    virtual void HelpRequest(const HelpInfo& info);

    /// A mouse button went down over a named box; by default it takes the focus.
    virtual BoxWindow& OnBoxClick(BoxWindowItemPtr item);
    /// A double click over a named box; nothing by default.
    virtual BoxWindow& OnBoxDoubleClick(BoxWindowItemPtr item);
    /// A navigation key chose the item; by default it takes the focus.
    virtual BoxWindow& OnBoxNext(BoxWindowItemPtr item);
    /// First step of a focus change, with the item that had the focus; nothing by default.
    virtual BoxWindow& OnDrawFocussed(BoxWindowItemPtr item);
    /// Last step of a focus change; nothing by default.
    virtual BoxWindow& OnBoxFocusChange();

    // Modal loop.

    /// Shows the window and runs it modally until it is asked to close; returns the window.
    BoxWindow& ShowModal();
    /// TRUE while the modal loop is to run.
    bool Modal() const { return lModal_; }
    /// Disables and marks the program's other enabled windows and runs the loop.
    BoxWindow& GoModal();
    /// Enables the marked windows again.
    BoxWindow& GoNonModal();
    /// Leaves the modal state, then answers as a data window does.
    bool QueryClose() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The surface pixel (rows counted downward) of a canvas pixel.
    Point toSurface(const Point& canvasPoint) const;
    /// A kept record (canvas pixels) as the drawing methods take it.
    Value surfaceRecord(const Value& record) const;
    /// Draws a record and keeps it.
    void appendRecord(Value record);
    void drawLine(const Point& from, const Point& to, const Pen& pen);
    void drawBoxText(const BoxWindowItem& item, const std::string& mode, int x, int y, int w,
                     int h);
    /// Whether the widget is this window, lies in it, or is a window owned by it or its controls.
    bool owns(const QWidget* widget) const;
    /// Whether the modal loop drops this event.
    bool filterEvent(QObject* watched, QEvent* event) const;

    Value aDrawObjects_;
    std::vector<NamedBox> aNamedBoxItems_;
    BoxWindowItemPtr oFocusBoxWindowItem_;
    uint32_t dwFocusDrawObjects_ = 0;
    uint32_t dwFocusElement_ = 0;
    bool lModal_ = false;
    QEventLoop* loop_ = nullptr;
};

}  // namespace zorv
