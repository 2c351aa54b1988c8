#pragma once
// A flat toolbar of 16 by 16 buttons, each with a command id and a tip text.

#include <string_view>
#include <utility>

#include "platform/gui/toolbar.h"

namespace zorv {

class KX_Toolbar : public Toolbar {
public:
    /// A toolbar made with the arguments of Toolbar, then flat, images only, 16 by 16.
    template <class... Args>
    explicit KX_Toolbar(Args&&... args) : Toolbar(std::forward<Args>(args)...) {
        ButtonStyle(1);
        ButtonSize(QSize(16, 16));
        Flat(true);
    }
    std::string className() const override { return "KX_TOOLBAR"; }

    /// Appends the button `button` sending `id`, with its tip text.
    void AddItem(int button, uint32_t id = 0, std::string_view tip = {});
};

}  // namespace zorv
