/*
 * Turns record values and sought values into key text whose byte order is the key order. make()
 * settles type, length and decimals once, and the other methods rely on them. of() evaluates the
 * expression and hands the result to keyText(); seekText() ends in keyText() too for N, D and L
 * keys, so a sought value matches a stored key byte for byte. A C key is sought by a text that may
 * be shorter than the key.
 */
#include "platform/dbf/index_key.h"

#include <cmath>

#include "platform/runtime/date.h"
#include "platform/runtime/numbers.h"

namespace zorv {

namespace {
constexpr int kMaxKeyLength = 250;
constexpr int kExpressionNumberWidth = 10;
constexpr int kExpressionDecimals = 2;
}  // namespace

std::optional<IndexKey> IndexKey::make(std::string_view text, const std::vector<DbfField>& fields,
                                       std::string_view alias, const XbaseRecord& blank,
                                       const CodePage& cp, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<IndexKey> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string why;
    auto e = XbaseExpression::parse(text, fields, alias, XbaseExpression::Use::Key, &why);
    if (!e) return fail(why);
    IndexKey k(std::move(*e), cp);
    // singleField() counts fields from 1, so field f is fields[f - 1]; 0 or less sends the key to
    // the branch that tries it on the blank record.
    if (const int f = k.expression_.singleField(); f > 0) {
        const DbfField& field = fields[size_t(f) - 1];
        // An F field becomes an N key, so the rest of the class handles one numeric type.
        k.type_ = field.type == 'F' ? 'N' : field.type;
        k.length_ = field.length;
        k.decimals_ = k.type_ == 'N' ? field.decimals : 0;
        if (k.type_ != 'C' && k.type_ != 'N' && k.type_ != 'D' && k.type_ != 'L')
            return fail("field " + field.name + " of type " + std::string(1, field.type) +
                        " cannot be a key");
    } else {
        const Value v = k.expression_.evaluate(blank, &why);
        if (v.isString()) {
            k.type_ = 'C';
            // Measured after conversion, because keyText() writes the key in the table's code
            // page.
            k.length_ = int(cp.fromAnsi(v.asString()).size());
        } else if (v.isNumber()) {
            k.type_ = 'N';
            k.decimals_ = v.isFloat() ? kExpressionDecimals : 0;
            // A float result gets 10 + 1 + 2 = 13 characters, the 1 for the decimal point; any
            // other number gets 10.
            k.length_ = kExpressionNumberWidth + (k.decimals_ ? k.decimals_ + 1 : 0);
        } else if (v.isDate()) {
            k.type_ = 'D';
            k.length_ = 8;
        } else if (v.isLogic()) {
            k.type_ = 'L';
            k.length_ = 1;
        } else {
            return fail("the key " + std::string(text) + " gives no key value" +
                        (why.empty() ? std::string() : ": " + why));
        }
    }
    if (k.length_ < 1 || k.length_ > kMaxKeyLength)
        return fail("the key " + std::string(text) + " is " + std::to_string(k.length_) +
                    " long; a key is 1 to 250 long");
    return k;
}

Value IndexKey::value(const XbaseRecord& record) const {
    Value v = expression_.evaluate(record);
    if (v.isString() && type_ == 'C') {
        std::string s = v.asString();
        s.resize(size_t(length_), ' ');
        return Value(std::move(s));
    }
    return v;
}

std::string IndexKey::of(const XbaseRecord& record) const {
    return keyText(expression_.evaluate(record));
}

std::string IndexKey::keyText(const Value& v) const {
    const size_t len = size_t(length_);
    std::string out;
    switch (type_) {
        case 'C':
            if (v.isString()) out = cp_.fromAnsi(v.asString());
            break;
        case 'N':
            // A value that is not finite leaves the text empty, and the resize at the end makes it
            // all blanks.
            if (v.isNumber() && std::isfinite(v.asNumber())) {
                const double n = v.asNumber();
                out = Str(std::fabs(n), length_, decimals_);
                for (char& c : out)
                    if (c == ' ') c = '0';
                // A negative number that rounds to zero is zero.
                if (n < 0 && out.find_first_of("123456789*") != std::string::npos)
                    for (char& c : out) c = char(0x5C - static_cast<unsigned char>(c));
            }
            break;
        case 'D':
            if (v.isDate()) out = DToS(v.asDate());
            break;
        case 'L':
            if (v.isLogic()) out = v.asLogic() ? "T" : "F";
            break;
        default:
            break;
    }
    // Pads short C texts, and turns a value of the wrong type, or NIL, into a key of blanks.
    out.resize(len, ' ');
    return out;
}

std::optional<std::string> IndexKey::seekText(const Value& v) const {
    switch (type_) {
        case 'C':
            if (!v.isString()) return std::nullopt;
            {
                std::string t = cp_.fromAnsi(v.asString());
                // Cut because no stored key is longer, but not padded: trailing blanks would stop
                // a short text from matching as a prefix.
                if (t.size() > size_t(length_)) t.resize(size_t(length_));
                return t;
            }
        case 'N':
            if (v.isString()) return keyText(Value(Val(v.asString())));
            if (!v.isNumber()) return std::nullopt;
            return keyText(v);
        case 'D':
            if (v.isString()) return keyText(Value(CToD(v.asString())));
            if (!v.isDate()) return std::nullopt;
            return keyText(v);
        case 'L':
            if (!v.isLogic()) return std::nullopt;
            return keyText(v);
        default:
            return std::nullopt;
    }
}

}  // namespace zorv
