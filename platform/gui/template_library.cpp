/*
 * Parses the JSON dialog templates among the compiled-in resources into one map on the first
 * query. Later lookups and listings read that map, which does not change again. A file that fails
 * adds a line to the error list and the load goes on.
 */
#include "platform/gui/template_library.h"

#include <map>

#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

struct Library {
    std::map<std::string, DialogTemplate> byName;  // key: upper-case name
    std::vector<std::string> errors;

    Library() {
        for (const QString& file :
             os::resourceEntries(QStringLiteral(":/dialogs"), {QStringLiteral("*.json")})) {
            const auto bytes = os::readResource(QStringLiteral(":/dialogs/") + file);
            std::string error;
            std::optional<DialogTemplate> t;
            if (bytes)
                t = DialogTemplate::fromJson(*bytes, &error);
            else
                error = "cannot be read";
            if (!t) {
                errors.push_back(file.toStdString() + ": " + error);
                continue;
            }
            // Taken before the template is moved from; `find` upper-cases its argument in the same
            // way, which makes lookups ignore case.
            const std::string key = Upper(t->name);
            // emplace keeps the first template of a name, so a later duplicate is dropped and
            // reported.
            if (!byName.emplace(key, std::move(*t)).second)
                errors.push_back(file.toStdString() + ": a second template named " + key);
        }
    }
};

const Library& library() {
    // Lives until the program ends, so the pointers that `find` returns stay valid.
    static const Library lib;
    return lib;
}

}  // namespace

const DialogTemplate* TemplateLibrary::find(std::string_view name) {
    const auto& lib = library();
    const auto it = lib.byName.find(Upper(name));
    return it == lib.byName.end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateLibrary::names() {
    std::vector<std::string> out;
    for (const auto& [key, t] : library().byName) out.push_back(t.name);
    return out;
}

std::vector<std::string> TemplateLibrary::errors() {
    return library().errors;
}

}  // namespace zorv
