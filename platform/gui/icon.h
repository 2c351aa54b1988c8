#pragma once
// An icon from the library's own resources (resources/icons), found by name
// without regard to case.

#include <QIcon>
#include <string_view>

namespace zorv {

class Icon {
public:
    /// An empty icon.
    Icon() = default;
    /// The icon of the resource of this name; empty when there is none.
    explicit Icon(std::string_view resourceName);

    bool isNull() const { return icon_.isNull(); }
    const QIcon& qicon() const { return icon_; }

private:
    QIcon icon_;
};

}  // namespace zorv
