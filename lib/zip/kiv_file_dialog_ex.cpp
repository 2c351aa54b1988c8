/*
 * Gathers the public fields into one request for the UI service's file dialog and keeps the
 * returned paths, so an empty list means nothing was chosen.
 */
#include "lib/zip/kiv_file_dialog_ex.h"

#include "platform/ui/ui_service.h"

namespace zorv {

bool KivFileDialogEx::Show() {
    FileDialogExRequest r;
    r.base.save = save_;
    r.base.caption = Caption;
    r.base.folder = InitialDirectory;
    r.base.fileName = InitialFileName;
    r.base.filters = Filters;
    r.base.owner = owner_.get();
    r.okText = OkText;
    r.cancelText = CancelText;
    r.folderLabel = ComboDriveText;
    r.fileNameLabel = EditText;
    r.fileTypesLabel = ComboFiltersText;
    // Saving has one target, so AllowMultiple counts only when opening.
    r.multiple = AllowMultiple && !save_;
    chosen_ = ui().fileDialogEx(r);
    return !chosen_.empty();
}

}  // namespace zorv
