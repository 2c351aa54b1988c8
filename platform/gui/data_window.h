#pragma once
// A data window: a modeless, sizeable top-level window whose canvas holds a
// child dialog template.

#include <optional>
#include <string_view>

#include "platform/gui/brush.h"
#include "platform/gui/color.h"
#include "platform/gui/dimension.h"
#include "platform/gui/font.h"
#include "platform/gui/gui_window.h"
#include "platform/gui/pen.h"
#include "platform/gui/point.h"
#include "platform/runtime/value.h"

namespace zorv {

class Surface;

class DataWindow : public GuiWindow {
    Q_OBJECT
public:
    /// A data window on `owner` showing the template `templateName` (name case ignored).
    DataWindow(WindowPtr owner, std::string_view templateName, const ControlClasses& classes = {});

    /// Asks the window to close, through `QueryClose`.
    void EndWindow() { close(); }

    /// Closes the window through `EndWindow`; returns the window.
    GuiWindow& SluitWindow() override;
    /// Makes the frame fixed (no sizing, no maximise box) at once; returns the window.
    DataWindow& GeenResize();
    /// Prints the window on the printer of the shell window; returns the window.
    DataWindow& UitvoerPrintWindow();

    /// The drawing surface under the window's controls (made when first asked for).
    zorv::Surface& Surface();
    /// Draws a text with `point` the left end of its bottom edge, in the font
    /// and colour given (the surface's own when absent); returns the window.
    DataWindow& DrawText(const Point& point, std::string_view text,
                         const std::optional<zorv::Font>& font = {},
                         const std::optional<Color>& color = {});
    /// Draws a line from `from` to `to` in `pen` (the surface's own when absent).
    void DrawLine(const Point& from, const Point& to, const std::optional<Pen>& pen = {});
    /// Draws a rectangle of `size` at `point`, outlined with `pen` and filled with `brush`
    /// (the surface's own when absent).
    void DrawRectangle(const Point& point, const Dimension& size,
                       const std::optional<Pen>& pen = {}, const std::optional<Brush>& brush = {});
    /// Draws a connected line through two to five points in the surface's pen,
    /// each coordinate scaled by the window's `FWS` and `FHS`; absent points
    /// are passed over.
    void DrawLineMulti(const Point& p1, const Point& p2, const std::optional<Point>& p3 = {},
                       const std::optional<Point>& p4 = {}, const std::optional<Point>& p5 = {});
    /// Draws the rows of a drawing-object list in order: {"T", point, text,
    /// font, colour}, {"L", from, to, pen}, {"R", point, size, pen, brush};
    /// returns the window.
    DataWindow& DrawObjects(const Value& aObjects);

    /// Captures the window into an image file (".PNG" added to a name without
    /// a point), cutting `margin` pixels from every side; TRUE when the file is there.
    bool WindowToPicture(std::string_view fileName, const Value& margin = {});
    /// Writes the window's image as seen on the screen as a PNG file (".PNG"
    /// added to a name without a point); TRUE when the file is there.
    bool MonitorToPicture(std::string_view fileName);

protected:
    void reject() override {}
};

}  // namespace zorv
