/*
 * Relays archive events to the enclosing window, looked up afresh for each event and cast to that
 * event's own interface, so a window may implement any subset of the three.
 */
#include "lib/zip/kiv_zip_file_ctrl.h"

namespace zorv {

KivZipFileCtrl::KivZipFileCtrl(QWidget* parent)
    : FixedText(parent), handle_(std::make_shared<WidgetWindow>(this)) {
    // Needs `handle_` from the initializer list, since it is bound here as owner.
    zipFile_ = KivZipFile::create(Value(), Value(handle_));
    hide();
}

KivZipFileCtrl::~KivZipFileCtrl() = default;

template <class T>
T* KivZipFileCtrl::ownerAs() const {
    // `window()` climbs past nested panels to the top-level widget; without a parent the result is
    // null.
    QWidget* holder = parentWidget();
    return holder ? dynamic_cast<T*>(holder->window()) : nullptr;
}

Value KivZipFileCtrl::OnKivZipProgress(const Symbol& event, const std::string& text,
                                       uint32_t value) {
    auto* owner = ownerAs<KivZipCtrlProgressOwner>();
    return Value(owner && kivAnswer(owner->OnKivZipProgress(*this, event, text, value)));
}

Value KivZipFileCtrl::OnKivZipMessage(int32_t code, const std::string& text) {
    auto* owner = ownerAs<KivZipCtrlMessageOwner>();
    return Value(owner && kivAnswer(owner->OnKivZipMessage(*this, code, text)));
}

Value KivZipFileCtrl::OnKivZipDirUpdate() {
    if (auto* owner = ownerAs<KivZipCtrlDirUpdateOwner>()) owner->OnKivZipDirUpdate(*this);
    // The answer is the same whether or not a window took the update.
    return Value(std::static_pointer_cast<Object>(handle_));
}

}  // namespace zorv
