#pragma once
// The runtime's dynamic value: nil, logic, integer, float, date, string,
// array, symbol or object, with the runtime's emptiness test.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/date.h"
#include "zorv_alg_export.h"

namespace zorv {

/// Base of every object a dynamic value can hold.
class ZORV_ALG_EXPORT Object {
public:
    virtual ~Object();
    /// The class name in capitals, as the runtime reports it.
    virtual std::string className() const = 0;
};
using ObjectPtr = std::shared_ptr<Object>;

/// An interned upper-case name.
class Symbol {
public:
    Symbol() = default;
    explicit Symbol(std::string_view name);
    /// The name; "" for a default-made symbol.
    const std::string& name() const;
    friend bool operator==(const Symbol& a, const Symbol& b) { return a.name_ == b.name_; }

private:
    const std::string* name_ = nullptr;
};

class Value;
/// A 1-based growable list in the runtime; held by reference, as the runtime does.
using Array = std::vector<Value>;
using ArrayPtr = std::shared_ptr<Array>;

class Value {
public:
    enum class Type { Nil, Logic, Integer, Float, Date, String, Array, Symbol, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<int32_t>(i)) {}
    Value(int64_t i);
    Value(unsigned u) : Value(static_cast<int64_t>(u)) {}
    Value(double f) : v_(f) {}
    Value(Date d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(ArrayPtr a) : v_(std::move(a)) {}
    Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
    Value(Symbol s) : v_(s) {}
    Value(ObjectPtr o) : v_(std::move(o)) {}
    template <class T>
    requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> o)
        : v_(ObjectPtr(std::move(o))) {}

    /// An array value built from the given elements.
    static Value array(std::initializer_list<Value> items) { return Value(Array(items)); }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isLogic() const { return type() == Type::Logic; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isFloat() const { return type() == Type::Float; }
    bool isNumber() const { return isInteger() || isFloat(); }
    bool isDate() const { return type() == Type::Date; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isSymbol() const { return type() == Type::Symbol; }
    bool isObject() const { return type() == Type::Object; }

    /// The value's contents; a neutral value (FALSE, 0, empty) when the type differs.
    bool asLogic() const;
    int32_t asInteger() const;
    double asNumber() const;
    Date asDate() const;
    const std::string& asString() const;
    ArrayPtr asArray() const;
    Symbol asSymbol() const;
    ObjectPtr asObject() const;
    /// The object as T, or null when the value holds no T.
    template <class T>
    std::shared_ptr<T> as() const {
        return std::dynamic_pointer_cast<T>(asObject());
    }

    /// The runtime's one-letter type code: U, L, N, D, C, A, # or O.
    char typeCode() const;

    /// Equality as the runtime's exact comparison: same type and contents,
    /// integers and floats compared as numbers, arrays and objects by identity.
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, bool, int32_t, double, Date, std::string, ArrayPtr, Symbol,
                 ObjectPtr>
        v_;
};

/// The runtime's emptiness test: nil, 0, FALSE, a text of only blanks, tabs,
/// CR and LF, the null date, an array without elements, a null object.
bool Empty(const Value& v);

}  // namespace zorv
