#include "platform/sql/gsf_api.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/shared_library.h"

namespace zorv::sql {

namespace {

constexpr const char* kSoname = "libgsf-1.so.114";

struct Tables {
    std::mutex mutex;
    std::string soname = kSoname;
    // Earlier tables stay: a caller may still hold one.
    std::vector<std::unique_ptr<GsfApi>> all;
};

Tables& tables() {
    static Tables t;
    return t;
}

std::unique_ptr<GsfApi> load(const std::string& soname) {
    auto api = std::make_unique<GsfApi>();
    // The library stays loaded to the end: its functions are in the table.
    SharedLibrary library({soname.c_str()});
    if (!library.loaded()) {
        api->error = library.error();
        return api;
    }
#define ZORV_GSF_BIND(name) \
    if (api->error.empty() && !library.bind(api->name, #name)) api->error = library.error();
    ZORV_GSF_FUNCTIONS(ZORV_GSF_BIND)
#undef ZORV_GSF_BIND
    return api;
}

}  // namespace

const GsfApi& gsfApi() {
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.all.empty()) t.all.push_back(load(t.soname));
    return *t.all.back();
}

void setGsfLibraryForTesting(const std::string& soname) {
    Tables& t = tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.soname = soname.empty() ? kSoname : soname;
    t.all.push_back(load(t.soname));
}

}  // namespace zorv::sql
