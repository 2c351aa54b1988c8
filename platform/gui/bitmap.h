#pragma once
// A bitmap picture held in memory.

#include <QImage>
#include <string>

#include "platform/runtime/value.h"

namespace zorv {

class Bitmap : public Object {
public:
    std::string className() const override { return "BITMAP"; }
    /// The bitmap itself; null when none is held.
    const QImage* Handle() const { return image_.isNull() ? nullptr : &image_; }

protected:
    /// Takes `image` as the bitmap held (a null image holds none).
    void setHandle(QImage image) { image_ = std::move(image); }

private:
    QImage image_;
};

}  // namespace zorv
