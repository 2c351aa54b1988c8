/*
 * Finds named menus and key tables in the JSON resource files and turns them into plain
 * structures. Both loaders get their entry from findEntry and check it while building: one bad id,
 * key or missing method drops the whole result, so a caller gets a complete resource or nothing.
 * The files are read again on each call.
 */
#include "lib/dbf/menu_resource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "platform/gui/virtual_keys.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"

namespace zorv {
namespace {

// The first object of `section` in the resource files whose "name" matches.
std::optional<QJsonObject> findEntry(const char* section, std::string_view name) {
    const QString wanted = toQString(name);
    for (const QString& file :
         os::resourceEntries(QStringLiteral(":/menus"), {QStringLiteral("*.json")})) {
        const auto bytes = os::readResource(QStringLiteral(":/menus/") + file);
        // An unreadable file is passed over. One with invalid JSON gives an empty document and so
        // simply has no entries; the search goes on in the next file.
        if (!bytes) continue;
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
        for (const QJsonValue& v : doc.object().value(QLatin1String(section)).toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value(QLatin1String("name")).toString().compare(wanted, Qt::CaseInsensitive) == 0)
                return o;
        }
    }
    return std::nullopt;
}

std::string text(const QJsonObject& o, const char* key) {
    return fromQString(o.value(QLatin1String(key)).toString());
}

// Returns 0 for an id that is missing, no number or outside 1 to 65535, and the loaders refuse 0.
// A fraction is cut off: 12.7 becomes 12.
uint32_t id(const QJsonObject& o) {
    const double d = o.value(QLatin1String("id")).toDouble(-1);
    return d >= 1 && d < 65536 ? uint32_t(d) : 0;
}

// A key by its name ("PGUP", "F5", "A") or its virtual-key number.
uint16_t keyCode(const QJsonValue& v) {
    if (v.isDouble()) return uint16_t(v.toInt());
    const QString k = v.toString().toUpper();
    static const std::map<QString, uint16_t> named = {
        {QStringLiteral("PGUP"), VK_PRIOR}, {QStringLiteral("PGDOWN"), VK_NEXT},
        {QStringLiteral("HOME"), 0x24},     {QStringLiteral("END"), 0x23},
        {QStringLiteral("DELETE"), 0x2E},   {QStringLiteral("INSERT"), 0x2D},
    };
    if (const auto it = named.find(k); it != named.end()) return it->second;
    // For the letters A to Z and the digits, the virtual-key number equals the character code, so
    // "a", put in capitals above, gives 0x41.
    if (k.size() == 1 && k[0].isLetterOrNumber()) return uint16_t(k[0].toLatin1());
    if (k.size() >= 2 && k[0] == QLatin1Char('F')) {
        bool ok = false;
        // The function keys are numbered on from F1 = 0x70: "F5" gives 0x70 + 5 - 1 = 0x74. "F0",
        // "F25" and "FX" fall through to 0.
        const int n = k.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24) return uint16_t(0x70 + n - 1);
    }
    return 0;
}

}  // namespace

std::optional<MenuResource> loadMenuResource(std::string_view name) {
    const auto entry = findEntry("menus", name);
    if (!entry) return std::nullopt;
    MenuResource menu;
    menu.name = text(*entry, "name");
    // An entry without "popups" gives a menu with no popups, not a failure.
    for (const QJsonValue& pv : entry->value(QLatin1String("popups")).toArray()) {
        const QJsonObject p = pv.toObject();
        MenuResourcePopup popup{id(p), text(p, "text"), {}};
        if (!popup.id) return std::nullopt;
        for (const QJsonValue& iv : p.value(QLatin1String("items")).toArray()) {
            const QJsonObject i = iv.toObject();
            MenuResourceItem item;
            item.separator = i.value(QLatin1String("separator")).toBool();
            item.toolbarSeparator = i.value(QLatin1String("toolbarSeparator")).toBool();
            // Separators carry no id or method, so they skip the check that would reject the menu.
            if (!item.separator && !item.toolbarSeparator) {
                item.id = id(i);
                item.text = text(i, "text");
                item.method = text(i, "method");
                item.image = i.value(QLatin1String("image")).toInt();
                item.tip = text(i, "tip");
                if (!item.id || item.method.empty()) return std::nullopt;
            }
            popup.items.push_back(std::move(item));
        }
        menu.popups.push_back(std::move(popup));
    }
    return menu;
}

std::optional<std::vector<ACCEL>> loadAcceleratorResource(std::string_view name) {
    const auto entry = findEntry("accelerators", name);
    if (!entry) return std::nullopt;
    std::vector<ACCEL> keys;
    for (const QJsonValue& kv : entry->value(QLatin1String("keys")).toArray()) {
        const QJsonObject k = kv.toObject();
        ACCEL a;
        // keyCode delivers virtual-key numbers, not characters, so this flag is set on every key.
        a.fVirt = FVIRTKEY;
        if (k.value(QLatin1String("shift")).toBool()) a.fVirt |= FSHIFT;
        if (k.value(QLatin1String("ctrl")).toBool()) a.fVirt |= FCONTROL;
        if (k.value(QLatin1String("alt")).toBool()) a.fVirt |= FALT;
        a.key = keyCode(k.value(QLatin1String("key")));
        a.cmd = id(k);
        // An unknown key name or a bad command id rejects the whole table, not just this key.
        if (!a.key || !a.cmd) return std::nullopt;
        keys.push_back(a);
    }
    return keys;
}

}  // namespace zorv
