/*
 * Turns the text of an xBase expression into a tree of nodes and evaluates that tree on a record.
 * The parser is a recursive descent with one method per level of precedence; it resolves field
 * names to numbers and function names to pointers, so a bad name or argument count shows up in
 * parse() and not on some later record. Evaluation walks the tree from the root, each node asking
 * its arguments for values and checking their types. Errors in both phases are thrown as EvalError
 * and caught in parse() and evaluate(), which hand the reason to the caller.
 */
#include "platform/dbf/xbase_expression.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/runtime/clock.h"
#include "platform/runtime/date.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {

namespace {

// Bounds both the parser's recursion and the height of the finished tree, since parsing and
// evaluation each use stack in proportion to nesting.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxText = 65535;

// Carries the reason from any depth up to parse() or evaluate(); it is not meant to leave this
// file.
struct EvalError {
    std::string reason;
};

[[noreturn]] void fail(std::string reason) {
    throw EvalError{std::move(reason)};
}

// Changes ASCII letters only, whatever the locale, so other bytes in names stay as they are. Used
// for operators and names, not for the UPPER function.
std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// This and the next three check the type strictly and convert nothing; `what` names the function
// or operator in the message.
std::string needText(const Value& v, const char* what) {
    if (!v.isString()) fail(std::string("text expected by ") + what);
    return v.asString();
}
double needNumber(const Value& v, const char* what) {
    if (!v.isNumber()) fail(std::string("number expected by ") + what);
    return v.asNumber();
}
Date needDate(const Value& v, const char* what) {
    if (!v.isDate()) fail(std::string("date expected by ") + what);
    return v.asDate();
}
bool needLogic(const Value& v, const char* what) {
    if (!v.isLogic()) fail(std::string("logic value expected by ") + what);
    return v.asLogic();
}
Value text(std::string s) {
    if (s.size() > kMaxText) fail("result over 64 KB");
    return Value(std::move(s));
}
// Turns a number into a whole count, dropping the fraction: 2.9 gives 2 and -2.9 gives -2. Values
// are limited before the cast, because casting a double outside the integer's range is undefined.
// Anything over 65536 becomes 65536, one above the text limit, so callers can still tell that it
// is too large.
long long count(double n) {
    if (!std::isfinite(n)) fail("number out of range");
    if (n > static_cast<double>(kMaxText) + 1) return static_cast<long long>(kMaxText) + 1;
    if (n < -1e9) return -1000000000LL;
    return static_cast<long long>(n);
}
// Refuses infinity and NaN, such as the result of (-8) ** 0.5. A NaN is neither less nor greater
// than another number, so compareValues() would call it equal to everything.
Value number(double n) {
    if (!std::isfinite(n)) fail("number out of range");
    return Value(n);
}

}  // namespace

// One step of the expression; `kind` decides which of the other members are used. Nodes are filled
// in while parsing and only read afterwards.
struct XbaseExpression::Node {
    enum class Kind { Literal, Field, Unary, Binary, Call };
    Kind kind = Kind::Literal;
    Value literal;
    // Numbered from 1; set for Field nodes only.
    int field = 0;
    // The declared length, and below it the decimals, of the field; STR takes its default format
    // from them.
    int fieldLen = 0;
    int fieldDec = 0;
    // Levels from here down to the deepest leaf, a leaf being 1; checked() computes it from the
    // arguments.
    int height = 1;
    std::string op;  // operator text (upper-case) or function name
    std::vector<std::shared_ptr<Node>> args;
    using Impl = Value (*)(const Node&, const XbaseRecord&);
    // Set for Call nodes only, so eval() needs no lookup by name.
    Impl impl = nullptr;

    Value eval(const XbaseRecord& r) const;
};

namespace {

using Node = XbaseExpression::Node;

// Evaluates an argument at the moment it is asked for, so a function or operator can leave one
// unevaluated. The index must exist; for optional arguments the caller looks at args.size() first.
Value evalArg(const Node& n, size_t i, const XbaseRecord& r) {
    return n.args[i]->eval(r);
}

// Does PADL (`left`) and PADR. With length 3 and fill "0", the text "7" becomes "007" or "700". A
// text that is too long keeps the end away from the padding: "12345" cut to 3 is "345" for PADL
// and "123" for PADR.
Value padded(const Node& n, const XbaseRecord& r, bool left) {
    Value v = evalArg(n, 0, r);
    std::string s;
    if (v.isString())
        s = v.asString();
    else if (v.isNumber())
        s = NTrim(v.asNumber());
    else if (v.isDate())
        s = DToC(v.asDate());
    else
        fail("PAD: text, number or date expected");
    long long len = count(needNumber(evalArg(n, 1, r), "PAD"));
    if (len < 0) len = 0;
    // Tested before the padding is allocated; count() has already brought huge lengths down to
    // 65536, which still fails here.
    if (static_cast<size_t>(len) > kMaxText) fail("result over 64 KB");
    char fill = ' ';
    if (n.args.size() > 2) {
        const std::string& f = needText(evalArg(n, 2, r), "PAD");
        // Only the first byte of the fill text counts; an empty one leaves the blank.
        if (!f.empty()) fill = f[0];
    }
    const size_t want = static_cast<size_t>(len);
    if (s.size() >= want) return Value(left ? s.substr(s.size() - want) : s.substr(0, want));
    std::string pad(want - s.size(), fill);
    return Value(left ? pad + s : s + pad);
}

// A callable function with the range of argument counts that the parser enforces.
struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    Node::Impl impl;
};

// The full list of functions an expression can call. Names must be upper-case, as the parser looks
// them up in that form, and an implementation may read up to minArgs arguments without checking.
const Function kFunctions[] = {
    {"UPPER", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(Upper(needText(evalArg(n, 0, r), "UPPER")));
     }},
    {"LOWER", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(Lower(needText(evalArg(n, 0, r), "LOWER")));
     }},
    {"TRIM", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(Trim(needText(evalArg(n, 0, r), "TRIM")));
     }},
    {"RTRIM", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(RTrim(needText(evalArg(n, 0, r), "RTRIM")));
     }},
    {"LTRIM", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(LTrim(needText(evalArg(n, 0, r), "LTRIM")));
     }},
    {"ALLTRIM", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(AllTrim(needText(evalArg(n, 0, r), "ALLTRIM")));
     }},
    {"SUBSTR", 2, 3,
     [](const Node& n, const XbaseRecord& r) {
         const std::string& s = needText(evalArg(n, 0, r), "SUBSTR");
         long long start = count(needNumber(evalArg(n, 1, r), "SUBSTR"));
         long long len = n.args.size() > 2 ? count(needNumber(evalArg(n, 2, r), "SUBSTR")) : -1;
         // -1 stands for a length that was not given, so a negative length from the expression is
         // made 0 to keep the two apart.
         if (n.args.size() > 2 && len < 0) len = 0;
         return Value(SubStr(s, start, len));
     }},
    {"LEFT", 2, 2,
     [](const Node& n, const XbaseRecord& r) {
         const std::string& s = needText(evalArg(n, 0, r), "LEFT");
         return Value(Left(s, std::max(0LL, count(needNumber(evalArg(n, 1, r), "LEFT")))));
     }},
    {"RIGHT", 2, 2,
     [](const Node& n, const XbaseRecord& r) {
         const std::string& s = needText(evalArg(n, 0, r), "RIGHT");
         return Value(Right(s, std::max(0LL, count(needNumber(evalArg(n, 1, r), "RIGHT")))));
     }},
    {"PADL", 2, 3, [](const Node& n, const XbaseRecord& r) { return padded(n, r, true); }},
    {"PADR", 2, 3, [](const Node& n, const XbaseRecord& r) { return padded(n, r, false); }},
    {"STR", 1, 3,
     [](const Node& n, const XbaseRecord& r) {
         double v = needNumber(evalArg(n, 0, r), "STR");
         int width = 10, dec = 0;
         const Node& a = *n.args[0];
         // A plain field is formatted as wide as it is declared; any other argument gets width 10
         // without decimals.
         if (a.kind == Node::Kind::Field) {
             width = a.fieldLen;
             dec = a.fieldDec;
         }
         if (n.args.size() > 1) {
             width = static_cast<int>(
                 std::clamp(count(needNumber(evalArg(n, 1, r), "STR")), 1LL, 255LL));
             // Giving a width drops the field's decimals too: with PRICE declared 10,2, STR(PRICE,
             // 8) shows none unless a third argument asks for them.
             dec = 0;
         }
         if (n.args.size() > 2)
             dec = static_cast<int>(
                 std::clamp(count(needNumber(evalArg(n, 2, r), "STR")), 0LL, 15LL));
         // Decimals that would fill the whole width are cut back to leave two places for a digit
         // and the point: width 5 with 7 decimals gives 3.
         if (dec >= width) dec = width > 1 ? width - 2 : 0;
         return Value(Str(v, width, dec));
     }},
    {"VAL", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(Val(needText(evalArg(n, 0, r), "VAL")));
     }},
    {"LEN", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(static_cast<double>(needText(evalArg(n, 0, r), "LEN").size()));
     }},
    {"AT", 2, 2,
     [](const Node& n, const XbaseRecord& r) {
         // Evaluated into a local first, as C++ does not fix the order in which call arguments are
         // evaluated.
         std::string what = needText(evalArg(n, 0, r), "AT");
         return Value(static_cast<double>(At(what, needText(evalArg(n, 1, r), "AT"))));
     }},
    {"SPACE", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         long long c = count(needNumber(evalArg(n, 0, r), "SPACE"));
         if (c > static_cast<long long>(kMaxText)) fail("result over 64 KB");
         return Value(Space(std::max(0LL, c)));
     }},
    {"REPLICATE", 2, 2,
     [](const Node& n, const XbaseRecord& r) {
         std::string s = needText(evalArg(n, 0, r), "REPLICATE");
         long long c = std::max(0LL, count(needNumber(evalArg(n, 1, r), "REPLICATE")));
         // Checked by division before anything is built: a text of 3 bytes may be repeated at most
         // 65535 / 3 = 21845 times. The test for an empty text also prevents a division by zero.
         if (!s.empty() && static_cast<unsigned long long>(c) > kMaxText / s.size())
             fail("result over 64 KB");
         return Value(Replicate(s, c));
     }},
    {"DTOS", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(DToS(needDate(evalArg(n, 0, r), "DTOS")));
     }},
    {"DTOC", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(DToC(needDate(evalArg(n, 0, r), "DTOC")));
     }},
    {"CTOD", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(CToD(needText(evalArg(n, 0, r), "CTOD")));
     }},
    {"STOD", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(SToD(needText(evalArg(n, 0, r), "STOD")));
     }},
    {"YEAR", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         Date d = needDate(evalArg(n, 0, r), "YEAR");
         // An empty date gives 0 here, as in MONTH and DAY, and is not asked for its parts.
         return Value(static_cast<double>(d.isNull() ? 0 : d.year()));
     }},
    {"MONTH", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         Date d = needDate(evalArg(n, 0, r), "MONTH");
         return Value(static_cast<double>(d.isNull() ? 0 : d.month()));
     }},
    {"DAY", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         Date d = needDate(evalArg(n, 0, r), "DAY");
         return Value(static_cast<double>(d.isNull() ? 0 : d.day()));
     }},
    {"DOW", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(static_cast<double>(needDate(evalArg(n, 0, r), "DOW").dow()));
     }},
    {"DATE", 0, 0, [](const Node&, const XbaseRecord&) { return Value(Today()); }},
    {"IIF", 3, 3,
     [](const Node& n, const XbaseRecord& r) {
         // Only the chosen branch is evaluated, so IIF(N = 0, 0, 10 / N) does not fail when N is
         // 0.
         return needLogic(evalArg(n, 0, r), "IIF") ? evalArg(n, 1, r) : evalArg(n, 2, r);
     }},
    {"ABS", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(std::fabs(needNumber(evalArg(n, 0, r), "ABS")));
     }},
    {"INT", 1, 1,
     [](const Node& n, const XbaseRecord& r) {
         return Value(std::trunc(needNumber(evalArg(n, 0, r), "INT")));
     }},
    {"ROUND", 2, 2,
     [](const Node& n, const XbaseRecord& r) {
         double v = needNumber(evalArg(n, 0, r), "ROUND");
         long long d = std::clamp(count(needNumber(evalArg(n, 1, r), "ROUND")), -15LL, 15LL);
         // Through the decimal text, so that 2.675 rounds as written.
         if (d >= 0) return number(Val(Str(v, 40, static_cast<int>(d))));
         // Negative places round left of the point: for 1250 and -2, p is 100, 12.5 rounds away
         // from zero to 13, and the result is 1300.
         double p = std::pow(10.0, static_cast<double>(-d));
         return number(std::round(v / p) * p);
     }},
    {"MIN", 2, 2,
     [](const Node& n, const XbaseRecord& r) {
         Value a = evalArg(n, 0, r), b = evalArg(n, 1, r);
         if (a.isNumber() && b.isNumber()) return a.asNumber() <= b.asNumber() ? a : b;
         if (a.isDate() && b.isDate()) return a.asDate() <= b.asDate() ? a : b;
         fail("MIN: two numbers or two dates expected");
     }},
    {"MAX", 2, 2,
     [](const Node& n, const XbaseRecord& r) {
         Value a = evalArg(n, 0, r), b = evalArg(n, 1, r);
         if (a.isNumber() && b.isNumber()) return a.asNumber() >= b.asNumber() ? a : b;
         if (a.isDate() && b.isDate()) return a.asDate() >= b.asDate() ? a : b;
         fail("MAX: two numbers or two dates expected");
     }},
    {"EMPTY", 1, 1,
     [](const Node& n, const XbaseRecord& r) { return Value(Empty(evalArg(n, 0, r))); }},
    {"DELETED", 0, 0, [](const Node&, const XbaseRecord& r) { return Value(r.deleted()); }},
    {"RECNO", 0, 0,
     [](const Node&, const XbaseRecord& r) { return Value(static_cast<double>(r.recNo())); }},
};

// Expects the name in upper case; null means the function is not accepted.
const Function* findFunction(std::string_view upperName) {
    for (const Function& f : kFunctions)
        if (upperName == f.name) return &f;
    return nullptr;
}

// Text comparison: -1, 0, 1 byte by byte.
int compareText(const std::string& a, const std::string& b) {
    // memcmp compares bytes as unsigned, so codes above 127 sort after ASCII. When the common part
    // is equal the shorter text comes first: "AB" before "ABC".
    int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Order of two values of one type; fails for mixed types.
int compareValues(const Value& a, const Value& b, const std::string& op) {
    if (a.isNumber() && b.isNumber()) {
        double x = a.asNumber(), y = b.asNumber();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.isString() && b.isString()) return compareText(a.asString(), b.asString());
    if (a.isDate() && b.isDate())
        return a.asDate() < b.asDate() ? -1 : a.asDate() > b.asDate() ? 1 : 0;
    // False sorts before true.
    if (a.isLogic() && b.isLogic())
        return static_cast<int>(a.asLogic()) - static_cast<int>(b.asLogic());
    fail("mixed types for " + op);
}

// For two texts, `exact` false asks only whether the left one begins with the right one: "ABC" =
// "AB" is true but "AB" = "ABC" is false, so the operands cannot be swapped. All other types
// compare the same either way.
bool equalValues(const Value& a, const Value& b, bool exact, const std::string& op) {
    if (!exact && a.isString() && b.isString()) return StartsWith(a.asString(), b.asString());
    return compareValues(a, b, op) == 0;
}

Value binary(const Node& n, const XbaseRecord& r) {
    const std::string& op = n.op;
    // The two logic operators come before the operands are fetched, so the right side is evaluated
    // only when the left does not settle the result: N <> 0 .AND. 10 / N > 2 does not divide when
    // N is 0.
    if (op == ".AND.")
        return Value(needLogic(evalArg(n, 0, r), ".AND.") && needLogic(evalArg(n, 1, r), ".AND."));
    if (op == ".OR.")
        return Value(needLogic(evalArg(n, 0, r), ".OR.") || needLogic(evalArg(n, 1, r), ".OR."));
    Value a = evalArg(n, 0, r);
    Value b = evalArg(n, 1, r);
    if (op == "+") {
        if (a.isNumber() && b.isNumber()) return number(a.asNumber() + b.asNumber());
        if (a.isString() && b.isString()) return text(a.asString() + b.asString());
        // An empty date has no day to count from and falls through to the failure below. Fractions
        // of a day are dropped.
        if (a.isDate() && b.isNumber() && !a.asDate().isNull())
            return Value(a.asDate().addDays(static_cast<int32_t>(count(b.asNumber()))));
        if (a.isNumber() && b.isDate() && !b.asDate().isNull())
            return Value(b.asDate().addDays(static_cast<int32_t>(count(a.asNumber()))));
        fail("mixed types for +");
    }
    if (op == "-") {
        if (a.isNumber() && b.isNumber()) return number(a.asNumber() - b.asNumber());
        if (a.isString() && b.isString()) {
            // The left text's trailing blanks move to the end.
            std::string l = RTrim(a.asString());
            // The length stays the sum of both, so a key built this way keeps its size: "AB  " -
            // "CD" gives "ABCD  ", six bytes.
            return text(l + b.asString() + std::string(a.asString().size() - l.size(), ' '));
        }
        if (a.isDate() && b.isNumber() && !a.asDate().isNull())
            return Value(a.asDate().addDays(-static_cast<int32_t>(count(b.asNumber()))));
        // Two dates give the days between them, negative when the left one is earlier.
        if (a.isDate() && b.isDate())
            return Value(static_cast<double>(a.asDate().julian() - b.asDate().julian()));
        fail("mixed types for -");
    }
    if (op == "*") return number(needNumber(a, "*") * needNumber(b, "*"));
    if (op == "/") {
        double y = needNumber(b, "/");
        double x = needNumber(a, "/");
        if (y == 0) fail("division by zero");
        return number(x / y);
    }
    if (op == "%") {
        double y = needNumber(b, "%");
        double x = needNumber(a, "%");
        if (y == 0) fail("division by zero");
        // The result takes the sign of the left operand: -7 % 3 is -1.
        return number(std::fmod(x, y));
    }
    if (op == "**" || op == "^") return number(std::pow(needNumber(a, "**"), needNumber(b, "**")));
    // The left text is sought in the right one, hence the swapped operands.
    if (op == "$") return Value(Contains(needText(b, "$"), needText(a, "$")));
    if (op == "=") return Value(equalValues(a, b, false, op));
    if (op == "==") return Value(equalValues(a, b, true, op));
    // The negation of "=", not of "==": "ABC" != "AB" is false because the left text begins with
    // the right one.
    if (op == "!=" || op == "<>" || op == "#") return Value(!equalValues(a, b, false, op));
    // Only the four ordering operators get this far; as the parser produces no others, the last
    // return can stand for ">=" untested.
    int c = compareValues(a, b, op);
    if (op == "<") return Value(c < 0);
    if (op == "<=") return Value(c <= 0);
    if (op == ">") return Value(c > 0);
    return Value(c >= 0);  // ">="
}

}  // namespace

// Computes the node's value for one record, recursing into its arguments; type errors leave it as
// EvalError.
Value XbaseExpression::Node::eval(const XbaseRecord& r) const {
    switch (kind) {
        case Kind::Literal:
            return literal;
        case Kind::Field:
            return r.field(field);
        case Kind::Unary: {
            Value v = args[0]->eval(r);
            if (op == ".NOT.") return Value(!needLogic(v, ".NOT."));
            // A sign needs a number even when it is "+", which otherwise changes nothing.
            double x = needNumber(v, "sign");
            return Value(op == "-" ? -x : x);
        }
        case Kind::Binary:
            return binary(*this, r);
        case Kind::Call:
            return impl(*this, r);
    }
    return Value();
}

namespace {

// Reads the text once from left to right, `pos_` marking the next unread byte. It refers to the
// caller's text and field list without copying them, so it must not outlive either; the nodes it
// returns keep no reference to them.
class Parser {
public:
    Parser(std::string_view s, const std::vector<DbfField>& fields, std::string_view alias,
           XbaseExpression::Use use)
        : s_(s), fields_(fields), alias_(upperAscii(alias)), use_(use) {}

    std::shared_ptr<Node> parseAll() {
        auto n = orExpr();
        skipBlanks();
        // Text left over after a complete expression is an error: in "A = 1 B" the B is reported
        // and not ignored.
        if (pos_ < s_.size()) error("unexpected \"" + std::string(s_.substr(pos_, 10)) + "\"");
        return n;
    }

private:
    // Counts one level of recursion for as long as it lives. Each pair of parentheses passes
    // orExpr, notExpr and unary and so costs three levels: 20 nested pairs reach 63 and are
    // accepted, the 21st is refused. If the constructor throws, the count is not taken back, which
    // does no harm because the parse ends there.
    struct Depth {
        explicit Depth(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxDepth) p_.error("nested more than 64 levels");
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };

    [[noreturn]] void error(std::string reason) { throw EvalError{std::move(reason)}; }

    void skipBlanks() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }
    // Compares without regard to case, so `w` itself must be upper-case. Blanks are skipped even
    // when the word does not match.
    bool peekWord(std::string_view w) {
        skipBlanks();
        if (s_.size() - pos_ < w.size()) return false;
        return upperAscii(s_.substr(pos_, w.size())) == w;
    }
    bool take(std::string_view w) {
        if (!peekWord(w)) return false;
        pos_ += w.size();
        return true;
    }

    // Without `b` the node is unary, otherwise binary.
    static std::shared_ptr<Node> make(std::string op, std::shared_ptr<Node> a,
                                      std::shared_ptr<Node> b = nullptr) {
        auto n = std::make_shared<Node>();
        n->kind = b ? Node::Kind::Binary : Node::Kind::Unary;
        n->op = std::move(op);
        n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        return checked(n);
    }

    // Long operator chains nest too: the tree's height is bounded as well.
    static std::shared_ptr<Node> checked(std::shared_ptr<Node> n) {
        // The loops build a chain like A + B + C leaning left without recursing, so Depth does not
        // see it, yet eval() recurses through it. With plain operands, 63 operators give height 64
        // and one more is refused.
        for (const auto& a : n->args) n->height = std::max(n->height, a->height + 1);
        if (n->height > kMaxDepth) throw EvalError{"nested more than 64 levels"};
        return n;
    }

    std::shared_ptr<Node> orExpr() {
        Depth d(*this);
        auto l = andExpr();
        while (take(".OR.")) l = make(".OR.", l, andExpr());
        return l;
    }
    std::shared_ptr<Node> andExpr() {
        auto l = notExpr();
        while (take(".AND.")) l = make(".AND.", l, notExpr());
        return l;
    }
    // Binds looser than comparison, so .NOT. A = B negates the whole comparison.
    std::shared_ptr<Node> notExpr() {
        Depth d(*this);
        if (take(".NOT.")) return make(".NOT.", notExpr());
        skipBlanks();
        // A "!" directly followed by "=" is the start of "!=" and is not taken as a negation.
        if (pos_ < s_.size() && s_[pos_] == '!' && !(pos_ + 1 < s_.size() && s_[pos_ + 1] == '=')) {
            ++pos_;
            return make(".NOT.", notExpr());
        }
        return relExpr();
    }
    std::shared_ptr<Node> relExpr() {
        auto l = addExpr();
        for (;;) {
            std::string op;
            // The two-character operators come first; otherwise "<=" would be taken as "<" and its
            // "=" left where an operand is expected.
            for (const char* o : {"==", "!=", "<>", "<=", ">=", "=", "#", "<", ">", "$"})
                if (take(o)) {
                    op = o;
                    break;
                }
            if (op.empty()) return l;
            l = make(op, l, addExpr());
        }
    }
    std::shared_ptr<Node> addExpr() {
        auto l = mulExpr();
        for (;;) {
            if (take("+"))
                l = make("+", l, mulExpr());
            else if (take("-"))
                l = make("-", l, mulExpr());
            else
                return l;
        }
    }
    std::shared_ptr<Node> mulExpr() {
        auto l = powExpr();
        for (;;) {
            if (peekWord("**")) return l;  // handled by powExpr
            if (take("*"))
                l = make("*", l, powExpr());
            else if (take("/"))
                l = make("/", l, powExpr());
            else if (take("%"))
                l = make("%", l, powExpr());
            else
                return l;
        }
    }
    // Groups from the left, so 2 ** 3 ** 2 is 8 ** 2 = 64. The sign belongs to the operand and
    // binds tighter: -2 ** 2 is 4.
    std::shared_ptr<Node> powExpr() {
        auto l = unary();
        for (;;) {
            if (take("**"))
                l = make("**", l, unary());
            else if (take("^"))
                l = make("^", l, unary());
            else
                return l;
        }
    }
    std::shared_ptr<Node> unary() {
        Depth d(*this);
        if (take("-")) return make("-", unary());
        if (take("+")) return make("+", unary());
        return primary();
    }

    std::shared_ptr<Node> literal(Value v) {
        auto n = std::make_shared<Node>();
        n->literal = std::move(v);
        return n;
    }

    std::shared_ptr<Node> primary() {
        skipBlanks();
        if (pos_ >= s_.size()) error("expression ends too early");
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            auto n = orExpr();
            if (!take(")")) error("\")\" missing");
            // Parentheses leave no node of their own, so (PRICE) is still a plain field for STR
            // and singleField().
            return n;
        }
        if (c == '"' || c == '\'' || c == '[') {
            // The text ends at the first closing mark, with no escape for it; a text containing
            // one kind of quote has to be written between another kind.
            const char close = c == '[' ? ']' : c;
            size_t end = s_.find(close, pos_ + 1);
            if (end == std::string_view::npos) error("text not closed");
            std::string t(s_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            return literal(Value(std::move(t)));
        }
        for (const char* t : {".T.", ".Y."})
            if (take(t)) return literal(Value(true));
        for (const char* f : {".F.", ".N."})
            if (take(f)) return literal(Value(false));
        if (IsDigit(c) || (c == '.' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1]))) {
            size_t start = pos_;
            while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
            // The point belongs to the number only when a digit follows, so in "A = 1.AND.B" the
            // number is 1 and .AND. is left for andExpr. A number may also begin with the point,
            // as .5 does.
            if (pos_ < s_.size() && s_[pos_] == '.' && pos_ + 1 < s_.size() &&
                IsDigit(s_[pos_ + 1])) {
                ++pos_;
                while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
            }
            return literal(Value(Val(s_.substr(start, pos_ - start))));
        }
        if (IsAlpha(c) || c == '_') {
            std::string name = word();
            skipBlanks();
            if (s_.substr(pos_, 2) == "->") {
                pos_ += 2;
                // Only this table's alias, or FIELD and _FIELD, may stand before the arrow; fields
                // of other tables cannot be reached from here.
                if (name != alias_ && !(name == "FIELD" || name == "_FIELD"))
                    error("alias " + name + " is not this table's");
                skipBlanks();
                if (pos_ >= s_.size() || !(IsAlpha(s_[pos_]) || s_[pos_] == '_'))
                    error("field name missing after ->");
                return fieldNode(word());
            }
            // An opening parenthesis makes the name a function, even if a field has the same name;
            // without one it can only be a field.
            if (pos_ < s_.size() && s_[pos_] == '(') {
                ++pos_;
                return call(name);
            }
            return fieldNode(name);
        }
        if (c == '&') error("macro \"&\" not accepted");
        if (c == '{') error("code block not accepted");
        error("unexpected \"" + std::string(s_.substr(pos_, 10)) + "\"");
    }

    // Gives the name in upper case, as the lookups of fields, aliases and functions expect. The
    // caller has already checked that it does not begin with a digit.
    std::string word() {
        size_t start = pos_;
        while (pos_ < s_.size() && (IsAlpha(s_[pos_]) || IsDigit(s_[pos_]) || s_[pos_] == '_'))
            ++pos_;
        return upperAscii(s_.substr(start, pos_ - start));
    }

    // Resolves a name to its field, ignoring case; with duplicate names the first field wins.
    std::shared_ptr<Node> fieldNode(const std::string& name) {
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (upperAscii(fields_[i].name) != name) continue;
            const DbfField& f = fields_[i];
            if (f.type == 'M' && use_ == XbaseExpression::Use::Key)
                error("memo field " + name + " in a key");
            auto n = std::make_shared<Node>();
            n->kind = Node::Kind::Field;
            // The position plus one, as record fields are numbered from 1 when eval() asks for
            // them.
            n->field = static_cast<int>(i) + 1;
            n->fieldLen = f.length;
            n->fieldDec = f.decimals;
            n->op = name;
            return n;
        }
        error("unknown name " + name);
    }

    std::shared_ptr<Node> call(const std::string& name) {
        const Function* f = findFunction(name);
        if (!f) error("function " + name + " not accepted");
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::Call;
        n->op = name;
        n->impl = f->impl;
        Depth d(*this);
        // Checked first so that a call without arguments, such as DATE(), is not parsed as an
        // expression.
        if (!take(")")) {
            do {
                n->args.push_back(orExpr());
            } while (take(","));
            if (!take(")")) error("\")\" missing after the arguments of " + name);
        }
        const int argc = static_cast<int>(n->args.size());
        // This check is what allows the implementations to index their required arguments
        // directly.
        if (argc < f->minArgs || argc > f->maxArgs) error("wrong number of arguments for " + name);
        return checked(n);
    }

    std::string_view s_;
    const std::vector<DbfField>& fields_;
    std::string alias_;
    XbaseExpression::Use use_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

XbaseExpression::XbaseExpression() = default;
XbaseExpression::~XbaseExpression() = default;
XbaseExpression::XbaseExpression(XbaseExpression&&) noexcept = default;
XbaseExpression& XbaseExpression::operator=(XbaseExpression&&) noexcept = default;

std::optional<XbaseExpression> XbaseExpression::parse(std::string_view text,
                                                      const std::vector<DbfField>& fields,
                                                      std::string_view alias, Use use,
                                                      std::string* error) {
    // The whole text is searched before parsing, quoted parts included.
    if (text.find(":=") != std::string_view::npos) {
        if (error) *error = "assignment \":=\" not accepted";
        return std::nullopt;
    }
    try {
        Parser p(text, fields, alias, use);
        XbaseExpression e;
        e.text_ = std::string(text);
        auto root = p.parseAll();
        // Set only when the whole expression is one field, with or without alias or parentheses.
        if (root->kind == Node::Kind::Field) e.singleField_ = root->field;
        e.root_ = std::move(root);
        return e;
    } catch (const EvalError& err) {
        if (error) *error = err.reason;
        return std::nullopt;
    }
}

const std::string& XbaseExpression::text() const {
    return text_;
}

int XbaseExpression::singleField() const {
    return singleField_;
}

// Evaluates on one record. A failure gives an empty Value and its reason; `error` is not touched
// on success, so a caller who tests it must clear it first. An object without a parsed tree gives
// an empty Value and no reason.
Value XbaseExpression::evaluate(const XbaseRecord& record, std::string* error) const {
    if (!root_) return Value();
    try {
        Value v = root_->eval(record);
        // Literals, fields and several functions return text without testing its size, so the
        // limit is applied once more to the final result.
        if (v.isString() && v.asString().size() > kMaxText) fail("result over 64 KB");
        return v;
    } catch (const EvalError& err) {
        if (error) *error = err.reason;
        return Value();
    }
}

// A failed evaluation or a result that is not logic counts as not accepted, so such a record is
// left out without a message.
bool XbaseExpression::accepts(const XbaseRecord& record) const {
    Value v = evaluate(record);
    return v.isLogic() && v.asLogic();
}

}  // namespace zorv
