/*
 * Splits a connection string into an ordered list of keys and values and can write it out again.
 * The constructor fills parts_ and nothing changes it later, so find() can hand out pointers into
 * it. value() and contains() both go through find().
 */
#include "platform/sql/connect_string.h"

#include <strings.h>

#include "platform/runtime/text.h"

namespace zorv::sql {

ConnectString::ConnectString(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        const size_t semi = text.find(';', i);
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            if (semi == std::string_view::npos) break;
            i = semi + 1;  // a part without "=" carries nothing
            continue;
        }
        // Blanks around a key are dropped; those of a value stay, so a "{" after a blank does not
        // open a braced value.
        std::string key = AllTrim(text.substr(i, eq - i));
        size_t j = eq + 1;
        std::string value;
        if (j < text.size() && text[j] == '{') {
            // a braced value ends at a "}" that is not doubled ("}}" is one "}")
            size_t k = j + 1;
            // For "{a;b}}c}" the value is "a;b}c". Without a closing brace it runs to the end of
            // the text.
            while (k < text.size()) {
                if (text[k] == '}') {
                    if (k + 1 < text.size() && text[k + 1] == '}') {
                        value += '}';
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += text[k++];
            }
            // Anything between the closing brace and the next ";" is ignored.
            j = text.find(';', k);
        } else {
            const size_t end = text.find(';', j);
            value = std::string(
                text.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
            j = end;
        }
        // Repeated keys are all kept, in order; find() gives the first.
        if (!key.empty()) parts_.emplace_back(std::move(key), std::move(value));
        if (j == std::string_view::npos) break;
        i = j + 1;
    }
}

const std::string* ConnectString::find(std::string_view key) const {
    for (const auto& [k, v] : parts_)
        if (k.size() == key.size() && strncasecmp(k.data(), key.data(), key.size()) == 0) return &v;
    return nullptr;
}

std::string ConnectString::value(std::string_view key) const {
    const std::string* v = find(key);
    return v ? *v : std::string();
}

bool ConnectString::contains(std::string_view key) const {
    return find(key) != nullptr;
}

std::string ConnectString::withUpperKeys() const {
    std::string out;
    for (const auto& [k, v] : parts_) {
        if (!out.empty()) out += ';';
        // The driver's name gets braces whatever it holds.
        const bool brace = v.find_first_of(";{}") != std::string::npos || Upper(k) == "DRIVER";
        // Each "}" is doubled, "a}b" to "a}}b", which the constructor undoes. The search goes on
        // at p + 2, past both, or it would double the same brace again.
        std::string quoted = v;
        for (size_t p = quoted.find('}'); p != std::string::npos; p = quoted.find('}', p + 2))
            quoted.insert(p, 1, '}');
        out += Upper(k) + "=" + (brace ? "{" + quoted + "}" : v);
    }
    return out;
}

}  // namespace zorv::sql
