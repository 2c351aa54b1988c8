#pragma once
// An icon as a runtime object.

#include <QIcon>

#include "platform/runtime/value.h"

namespace zorv {

class Icon : public Object {
public:
    explicit Icon(QIcon icon) : icon_(std::move(icon)) {}
    std::string className() const override { return "ICON"; }
    /// The icon's images.
    const QIcon& icon() const { return icon_; }

private:
    QIcon icon_;
};

}  // namespace zorv
