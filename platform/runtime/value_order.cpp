/*
 * Gives each kind of value a group number and compares those first, so the text "1" sorts after
 * the number 9; contents decide only inside one group.
 */
#include "platform/runtime/value_order.h"

namespace zorv {
namespace {

int group(const Value& v) {
    switch (v.type()) {
        case Value::Type::Nil:
            return 0;
        case Value::Type::Logic:
            return 1;
        case Value::Type::Integer:
        case Value::Type::Float:
            return 2;
        case Value::Type::Date:
            return 3;
        case Value::Type::String:
            return 4;
        case Value::Type::Symbol:
            return 5;
        case Value::Type::Array:
            return 6;
        case Value::Type::Object:
            return 7;
    }
    return 8;
}

}  // namespace

bool valueLess(const Value& a, const Value& b) {
    const int ga = group(a);
    const int gb = group(b);
    if (ga != gb) return ga < gb;
    switch (ga) {
        case 1:
            return !a.asLogic() && b.asLogic();
        case 2:
            if (a.isInteger() && b.isInteger()) return a.asInteger() < b.asInteger();
            // An integer and a float meet as doubles, so 2 sorts before 2.5.
            return a.asNumber() < b.asNumber();
        case 3:
            return a.asDate() < b.asDate();
        case 4:
            return a.asString() < b.asString();  // std::string compares as unsigned bytes
        case 5:
            // Names are compared because the order of their pointers would depend on memory
            // layout.
            return a.asSymbol().name() < b.asSymbol().name();
        default:
            // Neither value is less, so only a stable sort keeps nils, arrays and objects in their
            // order.
            return false;
    }
}

}  // namespace zorv
