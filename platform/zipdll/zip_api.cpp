#include "platform/zipdll/zip_api.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/shared_library.h"

namespace zorv::zipdll {

namespace {

constexpr const char* kSoname = "libzip.so.4";

struct Tables {
    std::mutex mutex;
    std::string soname = kSoname;
    // Earlier tables stay: a caller may still hold one.
    std::vector<std::unique_ptr<ZipApi>> all;
};

Tables& tables() {
    static Tables t;
    return t;
}

std::unique_ptr<ZipApi> load(const std::string& soname) {
    auto api = std::make_unique<ZipApi>();
    // The library stays loaded to the end: its functions are in the table.
    SharedLibrary library({soname.c_str()});
    if (!library.loaded()) {
        api->error = library.error();
        return api;
    }
#define ZORV_ZIP_BIND(name) \
    if (api->error.empty() && !library.bind(api->name, #name)) api->error = library.error();
    ZORV_ZIP_FUNCTIONS(ZORV_ZIP_BIND)
#undef ZORV_ZIP_BIND
    return api;
}

}  // namespace

const ZipApi& zipApi() {
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.all.empty()) t.all.push_back(load(t.soname));
    return *t.all.back();
}

void setZipLibraryForTesting(const std::string& soname) {
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.soname = soname.empty() ? kSoname : soname;
    t.all.push_back(load(t.soname));
}

}  // namespace zorv::zipdll
