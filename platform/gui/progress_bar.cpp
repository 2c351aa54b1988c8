#include "platform/gui/progress_bar.h"

namespace zorv {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent), Control(this) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

}  // namespace zorv
