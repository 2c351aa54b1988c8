#pragma once
// Checks on written XML and HTML files with an independent parser (Qt's
// QXmlStreamReader) and byte-exact comparison with expected files.

#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/cp1252.h"
#include "tests/support/zorv_test.h"

namespace zorv::test {

/// What the independent parser saw: the text of every element without child
/// elements, keyed "NAME" (first occurrence), and every attribute, keyed "NAME@attr".
struct ParsedXml {
    std::string error;  ///< empty when the document is well-formed
    std::map<std::string, std::string> values;
};

namespace detail {
// HTML's named entities as the HTML writer uses them.
class HtmlEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override {
        static const std::map<QString, char32_t> known = {
            {"nbsp", 0xA0},   {"euml", 0xEB},   {"eacute", 0xE9}, {"egrave", 0xE8},
            {"ouml", 0xF6},   {"oacute", 0xF3}, {"ograve", 0xF2}, {"uuml", 0xFC},
            {"uacute", 0xFA}, {"ugrave", 0xF9}, {"copy", 0xA9},   {"euro", 0x20AC},
        };
        const auto it = known.find(name);
        return it == known.end() ? QString() : QString::fromUcs4(&it->second, 1);
    }
};
}  // namespace detail

/// Parses Windows-1252 bytes; `html` allows HTML's named entities.
inline ParsedXml parseXml(const std::string& ansi, bool html = false) {
    ParsedXml out;
    QXmlStreamReader reader(toQString(ansi));
    detail::HtmlEntities entities;
    if (html) reader.setEntityResolver(&entities);
    struct Open {
        std::string name;
        std::string text;
        bool hasChild = false;
    };
    std::vector<Open> stack;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (!stack.empty()) stack.back().hasChild = true;
                const std::string name = fromQString(reader.name().toString());
                for (const auto& a : reader.attributes())
                    out.values.emplace(name + "@" + fromQString(a.name().toString()),
                                       fromQString(a.value().toString()));
                stack.push_back({name, {}, false});
                break;
            }
            case QXmlStreamReader::Characters:
                if (!stack.empty()) stack.back().text += fromQString(reader.text().toString());
                break;
            case QXmlStreamReader::EndElement:
                if (!stack.empty()) {
                    if (!stack.back().hasChild)
                        out.values.emplace(stack.back().name, stack.back().text);
                    stack.pop_back();
                }
                break;
            default:
                break;
        }
    }
    if (reader.hasError()) out.error = reader.errorString().toStdString();
    return out;
}

/// The expected file of that name, byte for byte.
inline std::string expectedFile(const std::string& name) {
    return readFile(std::string(ZORV_SOURCE_DIR) + "/tests/general/expected/" + name);
}

}  // namespace zorv::test
