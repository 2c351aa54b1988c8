/*
 * Turns a field's value into the text a user sees, and typed text back into a value of the field's
 * type. putFieldText() checks the text by type before the table is touched, and every refusal
 * comes back as a status that quotes what was typed.
 */
#include "lib/dbf/field_text.h"

#include <cctype>
#include <cstring>
#include <regex>

#include "platform/runtime/date.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {

std::string fieldText(const DbfTable& table, int field) {
    if (field < 1 || field > table.fieldCount()) return {};
    const DbfField& f = table.fields()[size_t(field) - 1];
    const Value v = table.fieldGet(field);
    switch (f.type) {
        case 'C':
        case 'M':
            return v.isString() ? v.asString() : std::string();
        case 'D':
            return v.isDate() && !v.asDate().isNull() ? DToC(v.asDate()) : std::string();
        case 'L':
            // Blank is tested first, so a logic field never filled in shows as empty and not as
            // "F".
            return table.isBlank(field) ? std::string() : v.asLogic() ? "T" : "F";
        default:
            // Taken from the stored characters, so decimals stay as written: "   12.50" shows as
            // "12.50".
            return AllTrim(std::string(table.rawField(field)));
    }
}

DbfStatus putFieldText(DbfTable& table, int field, const std::string& text) {
    if (field < 1 || field > table.fieldCount())
        return DbfStatus::failure("veld " + std::to_string(field) + " bestaat niet");
    const DbfField& f = table.fields()[size_t(field) - 1];
    // The trimmed copy serves numbers, dates and logic values; character and memo fields store the
    // text with its spaces.
    const std::string t = AllTrim(text);
    auto refuse = [&](const std::string& why) {
        return DbfStatus::failure("\"" + text + "\" " + why + " (veld " + f.name + ")");
    };
    Value v;
    switch (f.type) {
        case 'C':
            if (text.size() > size_t(f.length))
                return refuse("is langer dan " + std::to_string(f.length) + " tekens");
            v = text;
            break;
        case 'M':
            v = text;
            break;
        case 'N':
        case 'F': {
            // Takes "12", "12.", ".5" and "-3.25"; refuses ".", "1,5" and "1e5". An empty text
            // never gets here and is stored as 0.
            static const std::regex number(R"(^[+-]?(\d+\.?\d*|\.\d+)$)");
            if (t.empty()) {
                v = 0;
            } else if (!std::regex_match(t, number)) {
                return refuse("is geen getal");
            } else {
                v = Val(t);
            }
            break;
        }
        case 'D':
            if (!t.empty()) {
                const Date d = CToD(t);
                if (d.isNull()) return refuse("is geen datum (" + dateFormat() + ")");
                v = d;
            } else {
                // Clearing the text stores a null date, which fieldText() shows as empty again.
                v = Date();
            }
            break;
        case 'L': {
            // One letter in either case: "j", "y" and "t" give true, "n", "f" and an empty text
            // false, while "Yes" is refused for its length.
            const char c = t.empty() ? 'F' : char(std::toupper(static_cast<unsigned char>(t[0])));
            if (t.size() > 1 || !std::strchr("TFYNJ", c)) return refuse("is geen T of F");
            v = c == 'T' || c == 'Y' || c == 'J';
            break;
        }
        default:
            return refuse("kan in dit veldtype niet geschreven worden");
    }
    // The table can still refuse a value that passed the checks above; its reason is passed on
    // behind the typed text.
    DbfStatus s = table.fieldPut(field, v);
    if (!s) return DbfStatus::failure("\"" + text + "\": " + s.description());
    return s;
}

}  // namespace zorv
