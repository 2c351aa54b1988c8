#pragma once
// A progress bar without text.

#include <QProgressBar>

#include "platform/gui/control.h"

namespace zorv {

class ProgressBar : public QProgressBar, public Control {
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    /// Sets the range of positions; the bar stands at the low end.
    void Range(int low, int high);
    /// Moves the bar `step` positions on, no further than the high end.
    void Advance(int step = 1);
    /// Moves the bar to a position; one below the range empties the bar, one
    /// above fills it.
    void Position(int position);
    int Position() const { return value(); }
};

}  // namespace zorv
