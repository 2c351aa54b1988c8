#include "platform/gui/progress_bar.h"

#include <algorithm>

namespace zorv {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent), Control(this) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void ProgressBar::Range(int low, int high) {
    setRange(low, std::max(low, high));
    setValue(low);
}

// A position outside the range goes to its nearest end; at the low end the bar is empty.
void ProgressBar::Position(int position) {
    setValue(std::clamp(position, minimum(), maximum()));
}

void ProgressBar::Advance(int step) {
    const int from = value() < minimum() ? minimum() : value();
    const long long to = static_cast<long long>(from) + step;
    setValue(static_cast<int>(std::clamp<long long>(to, minimum(), maximum())));
}

}  // namespace zorv
