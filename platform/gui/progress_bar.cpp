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

void ProgressBar::Position(int position) {
    if (position < minimum())
        reset();
    else
        setValue(std::min(position, maximum()));
}

void ProgressBar::Advance(int step) {
    const int from = value() < minimum() ? minimum() : value();
    const long long to = static_cast<long long>(from) + step;
    setValue(static_cast<int>(std::clamp<long long>(to, minimum(), maximum())));
}

}  // namespace zorv
