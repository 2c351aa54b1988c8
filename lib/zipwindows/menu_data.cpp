/*
 * Turns menu JSON into MenuData, or into nothing plus a reason at the first part that does not
 * fit. The walk goes from the name through the pop-ups to their items, and the result is handed
 * over only at the end, so a caller never gets a half-read menu.
 */
#include "lib/zipwindows/menu_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/runtime/cp1252.h"

namespace zorv {

namespace {

// Has to equal the MENUSEPARATOR that ListMenu compares with, or separators would be registered as
// commands.
constexpr uint32_t kSeparator = 0xFFFFFFFFu;

std::optional<MenuData> fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<MenuData> readMenuData(const QByteArray& json, std::string* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) return fail(error, parseError.errorString().toStdString());
    if (!doc.isObject()) return fail(error, "menu data is not an object");
    const QJsonObject root = doc.object();
    MenuData data;
    data.name = fromQString(root.value(QLatin1String("name")).toString());
    // A missing name and one that is not a string both read as empty, so this test catches both.
    if (data.name.empty()) return fail(error, "menu data has no name");
    const QJsonValue popups = root.value(QLatin1String("popups"));
    if (!popups.isArray()) return fail(error, "menu data has no pop-ups");
    for (const QJsonValue& p : popups.toArray()) {
        if (!p.isObject()) return fail(error, "a pop-up is not an object");
        MenuData::Popup popup;
        popup.title = fromQString(p.toObject().value(QLatin1String("title")).toString());
        const QJsonValue items = p.toObject().value(QLatin1String("items"));
        if (!items.isArray()) return fail(error, "pop-up " + popup.title + " has no items");
        for (const QJsonValue& i : items.toArray()) {
            if (!i.isObject()) return fail(error, "an item is not an object");
            const QJsonObject o = i.toObject();
            MenuData::Item item;
            if (o.value(QLatin1String("separator")).toBool()) {
                item.id = kSeparator;
            } else {
                const double id = o.value(QLatin1String("id")).toDouble(-1);
                // A missing or non-numeric id reads as -1 and fails here, and 1.5 fails because
                // the cast gives 1. The range tests come first, since casting a double outside the
                // range is undefined; the upper bound keeps the separator's value out.
                if (id < 1 || id >= kSeparator || id != static_cast<uint32_t>(id))
                    return fail(error, "an item has no valid id");
                item.id = static_cast<uint32_t>(id);
                item.text = fromQString(o.value(QLatin1String("text")).toString());
                item.method = o.value(QLatin1String("method")).toString().toStdString();
                // An empty text is accepted, but an item without a method would have nothing to
                // run.
                if (item.method.empty())
                    return fail(error, "item " + std::to_string(item.id) + " names no method");
            }
            popup.items.push_back(std::move(item));
        }
        data.popups.push_back(std::move(popup));
    }
    return data;
}

}  // namespace zorv
