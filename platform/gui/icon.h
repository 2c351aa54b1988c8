#pragma once
// An icon as a runtime object: from the library's own resources
// (resources/icons, found by name without regard to case) or from any QIcon.

#include <QIcon>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

class Icon : public Object {
public:
    /// An empty icon.
    Icon() = default;
    /// The icon of the resource of this name; empty when there is none.
    explicit Icon(std::string_view resourceName);
    /// An icon over these images.
    explicit Icon(QIcon icon) : icon_(std::move(icon)) {}

    std::string className() const override { return "ICON"; }
    bool isNull() const { return icon_.isNull(); }
    const QIcon& qicon() const { return icon_; }

private:
    QIcon icon_;
};

}  // namespace zorv
