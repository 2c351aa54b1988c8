// The key and filter parser: any text parses or is refused, and a parsed
// expression evaluates on a record without crashing.

#include <cstddef>
#include <cstdint>

#include "platform/dbf/xbase_expression.h"

using namespace zorv;

namespace {
class Record : public XbaseRecord {
public:
    // The cases follow the order of `fields` in the entry point, counted from 1, and each value
    // suits its field's type: 1 is NAAM, padded to its full 12 characters, and 3 is a leap day. A
    // number outside 1 to 3 gives the logical value of ACTIEF.
    Value field(int n) const override {
        switch (n) {
            case 1:
                return Value("Jansen 7    ");
            case 2:
                return Value(-12.5);
            case 3:
                return Value(Date::fromYmd(2024, 2, 29));
            default:
                return Value(true);
        }
    }
    bool deleted() const override { return false; }
    uint32_t recNo() const override { return 1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<DbfField> fields = {
        {"NAAM", 'C', 12, 0}, {"BEDRAG", 'N', 9, 2}, {"DATUM", 'D', 8, 0}, {"ACTIEF", 'L', 1, 0}};
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same text is parsed under both uses; a refused text gives an empty result and is not
    // evaluated.
    for (auto use : {XbaseExpression::Use::Key, XbaseExpression::Use::Filter}) {
        auto e = XbaseExpression::parse(text, fields, "T", use);
        if (e) {
            Record r;
            (void)e->evaluate(r);
        }
    }
    return 0;
}
