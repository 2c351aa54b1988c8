/*
 * Implements the dynamic value over a std::variant. The type is the variant's index cast to the
 * enum, so both lists must keep the same order. The accessors test the type before reading, so a
 * mismatch gives a neutral value and does not throw.
 */
#include "platform/runtime/value.h"

#include <unordered_set>

namespace zorv {

Object::~Object() = default;

const std::string& Symbol::name() const {
    static const std::string none;
    return name_ ? *name_ : none;
}

Symbol::Symbol(std::string_view name) {
    // Elements of an unordered_set keep their address when the table grows, so the pointers stay
    // valid. "abc" and "ABC" share one entry, which lets symbols be compared by pointer.
    static std::unordered_set<std::string> table;
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name_ = &*table.insert(std::move(upper)).first;
}

// 3000000000 does not fit 32 bits and becomes a float; beyond 2^53 a double can no longer hold
// each integer exactly.
Value::Value(int64_t i) {
    if (i >= INT32_MIN && i <= INT32_MAX)
        v_ = static_cast<int32_t>(i);
    else
        v_ = static_cast<double>(i);
}

bool Value::asLogic() const {
    return isLogic() && std::get<bool>(v_);
}

int32_t Value::asInteger() const {
    if (isInteger()) return std::get<int32_t>(v_);
    if (isFloat()) {
        const double f = std::get<double>(v_);
        // Casting a double outside the range is undefined, so it gives 0, as does NaN, which fails
        // both tests. Fractions are cut toward zero: -2.9 gives -2.
        if (f >= INT32_MIN && f <= INT32_MAX) return static_cast<int32_t>(f);
    }
    return 0;
}

double Value::asNumber() const {
    if (isInteger()) return std::get<int32_t>(v_);
    if (isFloat()) return std::get<double>(v_);
    return 0;
}

Date Value::asDate() const {
    return isDate() ? std::get<Date>(v_) : Date();
}

const std::string& Value::asString() const {
    // The result is a reference, so the neutral text has to outlive the call.
    static const std::string none;
    return isString() ? std::get<std::string>(v_) : none;
}

ArrayPtr Value::asArray() const {
    return isArray() ? std::get<ArrayPtr>(v_) : nullptr;
}

Symbol Value::asSymbol() const {
    return isSymbol() ? std::get<Symbol>(v_) : Symbol();
}

ObjectPtr Value::asObject() const {
    return isObject() ? std::get<ObjectPtr>(v_) : nullptr;
}

char Value::typeCode() const {
    switch (type()) {
        case Type::Nil:
            return 'U';
        case Type::Logic:
            return 'L';
        case Type::Integer:
        case Type::Float:
            return 'N';
        case Type::Date:
            return 'D';
        case Type::String:
            return 'C';
        case Type::Array:
            return 'A';
        case Type::Symbol:
            return '#';
        case Type::Object:
            return 'O';
    }
    return 'U';
}

bool operator==(const Value& a, const Value& b) {
    // The variant comparison below would call 1 and 1.0 different, as their indexes differ.
    if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();
    return a.v_ == b.v_;
}

bool Empty(const Value& v) {
    switch (v.type()) {
        case Value::Type::Nil:
            return true;
        case Value::Type::Logic:
            return !v.asLogic();
        case Value::Type::Integer:
        case Value::Type::Float:
            return v.asNumber() == 0;
        case Value::Type::Date:
            return v.asDate().isNull();
        case Value::Type::String:
            for (char c : v.asString())
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
            return true;
        case Value::Type::Array: {
            const ArrayPtr a = v.asArray();
            return !a || a->empty();
        }
        case Value::Type::Symbol:
            // Only a default-made symbol is empty; one made from "" has an entry in the table and
            // differs.
            return v.asSymbol() == Symbol();
        case Value::Type::Object:
            return v.asObject() == nullptr;
    }
    return true;
}

}  // namespace zorv
