#pragma once
// A hidden static text that owns a `KivZipFile` and is its owner: it passes
// the archive's progress, messages and directory updates on to the window
// that holds it, with itself as the first argument.

#include <memory>

#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/gui/fixed_text.h"

namespace zorv {

class KivZipFileCtrl : public FixedText,
                       public KivZipProgressOwner,
                       public KivZipMessageOwner,
                       public KivZipDirUpdateOwner {
public:
    /// A hidden control on `parent` with an archive object without a file.
    explicit KivZipFileCtrl(QWidget* parent = nullptr);
    ~KivZipFileCtrl() override;

    /// The owned archive object.
    const std::shared_ptr<KivZipFile>& ZipFile() const { return zipFile_; }
    /// The control as a runtime object (what the archive object holds as owner).
    const WindowPtr& handle() const { return handle_; }

    /// Forwarded to the window's OnKivZipProgress(control, ...); FALSE when it has none.
    Value OnKivZipProgress(const Symbol& event, const std::string& text, uint32_t value) override;
    /// Forwarded to the window's OnKivZipMessage(control, ...); FALSE when it has none.
    Value OnKivZipMessage(int32_t code, const std::string& text) override;
    /// Forwarded to the window's OnKivZipDirUpdate(control); returns the control.
    Value OnKivZipDirUpdate() override;

private:
    template <class T>
    T* ownerAs() const;

    WindowPtr handle_;
    std::shared_ptr<KivZipFile> zipFile_;
};

}  // namespace zorv
