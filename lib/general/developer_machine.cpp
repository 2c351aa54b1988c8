/*
 * Compares three settings with the documents folder and the disk, and gives up at the first miss,
 * so the disk is touched only after the path text has matched.
 */
#include "lib/general/developer_machine.h"

#include "lib/general/file_ops.h"
#include "lib/general/paths.h"
#include "lib/general/shell_folders.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace zorv {

bool IsOntwikkelComputer() {
    const Settings& settings = Settings::instance();
    const std::string marker = settings.path("Developer", "FolderNameMarker");
    const std::string folder = settings.path("Developer", "MarkerFolder");
    const std::string file = settings.path("Developer", "MarkerFile");
    if (marker.empty() || folder.empty() || file.empty()) return false;
    const std::string docs = GetMyDocuments();
    if (!Contains(Upper(docs), Upper(marker))) return false;
    // Both paths are joined without adding a separator, so the documents path or the setting must
    // bring it.
    if (!IsDir(docs + folder)) return false;
    return fileExists(docs + file);
}

int DllVersie_ALG() {
    return 2008;
}

void AlgTestProg() {}

}  // namespace zorv
