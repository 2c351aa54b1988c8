#pragma once
// A progress bar without text.

#include <QProgressBar>

#include "platform/gui/control.h"

namespace zorv {

class ProgressBar : public QProgressBar, public Control {
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    /// Sets the range of positions.
    void Range(int low, int high) { setRange(low, high); }
    /// Moves the bar to a position.
    void Position(int position) { setValue(position); }
    int Position() const { return value(); }
};

}  // namespace zorv
