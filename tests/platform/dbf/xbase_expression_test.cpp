/*
 * Parses xBase filter and key expressions against a fixed set of fields and evaluates them on one
 * record held in memory. Each text goes through XbaseExpression::parse, which yields an expression
 * or a reason for refusal; evaluate then yields a Value that show turns into a string for
 * comparison. Errors come in two stages: a text can be refused while parsing, or it can parse and
 * fail on a record, giving NIL and a reason. The field list and the sample record must agree in
 * order, because a parsed expression asks for fields by number.
 */
#include "platform/dbf/xbase_expression.h"

#include <map>

#include "platform/runtime/clock.h"
#include "platform/runtime/date.h"
#include "support/zorv_test.h"

using namespace zorv;

namespace {

// Field n of this list is read from place n of the record's values, so a field added or moved here
// needs the same change in sample().
const std::vector<DbfField> kFields = {
    {"NAAM", 'C', 12, 0},  {"BEDRAG", 'N', 9, 2},   {"DATUM", 'D', 8, 0},
    {"ACTIEF", 'L', 1, 0}, {"NOTITIE", 'M', 10, 0},
};

// One record in memory.
class Record : public XbaseRecord {
public:
    std::vector<Value> values;
    bool isDeleted = false;
    uint32_t number = 7;
    // Field numbers count from 1: field(2), BEDRAG, reads values[1]. A number outside the record
    // makes at() throw instead of reading past the end.
    Value field(int n) const override { return values.at(static_cast<size_t>(n - 1)); }
    bool deleted() const override { return isDeleted; }
    uint32_t recNo() const override { return number; }
};

Record sample() {
    Record r;
    // NAAM is padded with four blanks to its full width of 12, as a character field is stored. The
    // cases for LEN, TRIM, == and SUBSTR depend on those blanks.
    r.values = {Value("Jansen 7    "), Value(5123.45), Value(Date::fromYmd(2024, 2, 29)),
                Value(true), Value("eerste regel")};
    return r;
}

// Marks the type as well as the value, so that the text "7" and the number 7 can't pass for each
// other: strings get quotes, dates a D: and logic values their dots.
std::string show(const Value& v) {
    switch (v.type()) {
        case Value::Type::Nil:
            return "NIL";
        case Value::Type::Logic:
            return v.asLogic() ? ".T." : ".F.";
        case Value::Type::Date:
            return "D:" + DToS(v.asDate());
        case Value::Type::String:
            return "\"" + v.asString() + "\"";
        default: {
            char buf[64];
            // Ten significant digits print 5123.45 and 19 in their short form and keep binary
            // rounding noise out of the comparison.
            snprintf(buf, sizeof buf, "%.10g", v.asNumber());
            return buf;
        }
    }
}

}  // namespace

// Accepted texts with their value on the sample record.
TEST(XbaseExpression, AcceptedTextsAndTheirValues) {
    // DATE() reads this clock, so its expected value holds on whatever day the test runs.
    setClock([] { return WallClock::from_time_t(1718000000); });  // 2024-06-10
    // DTOC writes and CTOD reads dates in this format. CTOD('01/03/2024') is therefore 1 March,
    // one day after DATUM in a leap year; read month first it would be 3 January.
    setDateFormat("DD/MM/YYYY");
    // Precedence is pinned by numbers: 1 + 2 * 3 ** 2 is 1 + 2 * 9 = 19, 2 ^ 3 ^ 2 is 8 ^ 2 = 64
    // and not 512, and -2 ** 2 is 4 because the sign binds before the power. With = the left text
    // must begin with the right one, so swapping the operands of NAAM = 'Jan' turns true into
    // false, while == compares the whole text with its blanks. Subtracting strings moves the
    // trailing blanks of the left one to the end: 'Jan  ' - 'sen' gives 'Jansen' and two blanks.
    const std::pair<const char*, const char*> cases[] = {
        {"NAAM", "\"Jansen 7    \""},
        {"naam", "\"Jansen 7    \""},
        {"klant->NAAM", "\"Jansen 7    \""},
        {"FIELD->bedrag", "5123.45"},
        {"BEDRAG > 5000 .AND. \"7\" $ NAAM", ".T."},
        {"BEDRAG > 5000 .and. 'x' $ NAAM", ".F."},
        {"BEDRAG > 6000 .OR. .NOT. ACTIEF", ".F."},
        {"!ACTIEF .OR. BEDRAG < 0", ".F."},
        {".T. .OR. .F. .AND. .F.", ".T."},  // .AND. binds tighter
        {"(.T. .OR. .F.) .AND. .F.", ".F."},
        {"1 + 2 * 3 ** 2", "19"},
        {"2 ^ 3 ^ 2", "64"},  // left to right
        {"-2 ** 2", "4"},
        {"7 % 3", "1"},
        {"10 / 4", "2.5"},
        {"NAAM = 'Jan'", ".T."},  // begins with
        {"NAAM == 'Jan'", ".F."},
        {"NAAM == 'Jansen 7    '", ".T."},
        {"'Jan' = NAAM", ".F."},
        {"NAAM <> 'Jan'", ".F."},
        {"NAAM # 'Pie'", ".T."},
        {"NAAM != 'Pie'", ".T."},
        {"'abc' < 'abd'", ".T."},
        {"'ab' < 'abc'", ".T."},
        {"'Jan  ' + 'sen'", "\"Jan  sen\""},
        {"'Jan  ' - 'sen'", "\"Jansen  \""},
        {"[tekst]", "\"tekst\""},
        {"UPPER(NAAM) + DTOS(DATUM)", "\"JANSEN 7    20240229\""},
        {"LOWER('\xC0"
         "B')",
         "\"\xE0"
         "b\""},
        {"TRIM(NAAM)", "\"Jansen 7\""},
        {"RTRIM(NAAM)", "\"Jansen 7\""},
        {"LTRIM('  a ')", "\"a \""},
        {"ALLTRIM('  a ')", "\"a\""},
        {"SUBSTR(NAAM, 2, 3)", "\"ans\""},
        {"SUBSTR(NAAM, 8)", "\"7    \""},
        {"LEFT(NAAM, 3)", "\"Jan\""},
        {"RIGHT(TRIM(NAAM), 1)", "\"7\""},
        {"PADL('7', 3, '0')", "\"007\""},
        {"PADR(12, 4)", "\"12  \""},
        {"PADL('abcdef', 3)", "\"def\""},
        {"STR(BEDRAG)", "\"  5123.45\""},
        {"STR(BEDRAG, 6)", "\"  5123\""},
        {"STR(-1.5, 6, 1)", "\"  -1.5\""},
        {"STR(1/3)", "\"         0\""},
        {"VAL('12.50')", "12.5"},
        {"LEN(NAAM)", "12"},
        {"AT('sen', NAAM)", "4"},
        {"SPACE(3)", "\"   \""},
        {"REPLICATE('ab', 3)", "\"ababab\""},
        {"DTOC(DATUM)", "\"29/02/2024\""},
        {"CTOD('01/03/2024') - DATUM", "1"},
        {"STOD('20240301')", "D:20240301"},
        {"DATUM + 1", "D:20240301"},
        {"1 + DATUM", "D:20240301"},
        {"DATUM - 60", "D:20231231"},
        {"YEAR(DATUM) * 100 + MONTH(DATUM)", "202402"},
        {"DAY(DATUM)", "29"},
        {"DOW(DATUM)", "5"},
        {"DATE()", "D:20240610"},
        {"IIF(BEDRAG > 100, 'groot', 'klein')", "\"groot\""},
        {"IIF(.F., 1/0, 2)", "2"},  // only the chosen branch runs
        {"ABS(-3)", "3"},
        {"INT(-3.7)", "-3"},
        {"ROUND(2.675, 2)", "2.68"},
        {"ROUND(1250, -2)", "1300"},
        {"MIN(3, 2)", "2"},
        {"MAX(DATUM, STOD('20250101'))", "D:20250101"},
        {"EMPTY(SPACE(3))", ".T."},
        {"EMPTY(NAAM)", ".F."},
        {"DELETED()", ".F."},
        {"RECNO() = 7", ".T."},
        {"'regel' $ NOTITIE", ".T."},
        {".5 + .5", "1"},
    };
    Record r = sample();
    // Some results need a second look. STR(BEDRAG) takes width 9 and 2 decimals from the field,
    // but STR(1/3) falls back to width 10 without decimals. PADL cuts a long text at the left,
    // leaving 'def'. DATUM - 60 lands on 31 December because 29 February is day 60 of the year,
    // and DOW counts Sunday as 1, so that Thursday is 5. ROUND(2.675, 2) must give 2.68 although
    // the nearest double lies just below 2.675.
    for (const auto& [text, want] : cases) {
        std::string error;
        auto e =
            XbaseExpression::parse(text, kFields, "klant", XbaseExpression::Use::Filter, &error);
        // Stops the test here on a refusal, since e is dereferenced below.
        ASSERT_TRUE(e.has_value()) << text << ": " << error;
        // The expression keeps the text as it was written: "naam" stays in lower case although it
        // finds NAAM.
        EXPECT_EQ(e->text(), text);
        std::string runError;
        // A failed evaluation shows as NIL, so the run-time reason is printed to tell why.
        EXPECT_EQ(show(e->evaluate(r, &runError)), want) << text << " " << runError;
    }
    // Takes the fixed clock away again, so that it doesn't carry over into later tests.
    setClock({});
}

// Refused texts, with a word of the reason that must appear in the description.
TEST(XbaseExpression, RefusedTextsNameTheReason) {
    // Three ways to pass the nesting limit of 64: 70 brackets, 200 additions in a row and 70 calls
    // inside each other. The chain has no brackets at all, yet it must be refused by the same
    // limit.
    std::string deep;
    for (int i = 0; i < 70; ++i) deep += "(";
    deep += "1";
    for (int i = 0; i < 70; ++i) deep += ")";
    std::string chain = "1";
    for (int i = 0; i < 200; ++i) chain += "+1";
    std::string calls;
    for (int i = 0; i < 70; ++i) calls += "ABS(";
    calls += "1";
    for (int i = 0; i < 70; ++i) calls += ")";
    // The second text is searched for in the error, so it can be a name, a symbol or part of a
    // sentence. An alias other than "klant" is refused and reported in upper case, as ANDER.
    const std::pair<std::string, std::string> cases[] = {
        {"ONBEKEND", "ONBEKEND"},
        {"MEMOREAD('x')", "MEMOREAD"},
        {"ERASE('x')", "ERASE"},
        {"&NAAM", "&"},
        {"NAAM := 'x'", ":="},
        {"ander->NAAM", "ANDER"},
        {"{|| .T.}", "code block"},
        {"NAAM +", "early"},
        {"(NAAM", ")"},
        {"'open", "not closed"},
        {"NAAM NAAM", "unexpected"},
        {"UPPER()", "arguments"},
        {"SUBSTR(NAAM, 1, 2, 3)", "arguments"},
        {"", "early"},
        {deep, "64"},
        {chain, "64"},
        {calls, "64"},
    };
    for (const auto& [text, word] : cases) {
        std::string error;
        auto e =
            XbaseExpression::parse(text, kFields, "klant", XbaseExpression::Use::Filter, &error);
        EXPECT_FALSE(e.has_value()) << text;
        EXPECT_NE(error.find(word), std::string::npos) << text << " gave: " << error;
    }
    std::string error;
    // A memo field can't serve as a key, but the same text is accepted as a filter. The last call
    // leaves out the error argument, which is optional.
    EXPECT_FALSE(
        XbaseExpression::parse("NOTITIE", kFields, "klant", XbaseExpression::Use::Key, &error));
    EXPECT_NE(error.find("NOTITIE"), std::string::npos);
    EXPECT_TRUE(XbaseExpression::parse("NOTITIE", kFields, "klant", XbaseExpression::Use::Filter));
}

// Run-time errors give NIL with a reason, and fail a filter's record.
TEST(XbaseExpression, RunTimeErrorsFailTheRecordOnly) {
    // All these texts parse, because operand types and sizes are checked only while evaluating.
    // REPLICATE asks for 3 * 30000 = 90000 bytes, over the limit of 64 KB. ACTIEF is true on the
    // sample, so .AND. depends on its right side, which is a number and not a logic value.
    const std::pair<const char*, const char*> cases[] = {
        {"BEDRAG / 0 > 1", "division by zero"},
        {"BEDRAG % 0 > 1", "division by zero"},
        {"NAAM > 5", "mixed types"},
        {"NAAM + 1 = 'x'", "mixed types"},
        {"UPPER(BEDRAG) = 'x'", "text expected"},
        {"LEN(REPLICATE('abc', 30000)) > 0", "64 KB"},
        {"LEN(SPACE(70000)) > 0", "64 KB"},
        {"LEN(PADR('a', 1000000000000)) > 0", "64 KB"},
        {"ACTIEF .AND. BEDRAG", "logic"},
    };
    Record r = sample();
    for (const auto& [text, reason] : cases) {
        auto e = XbaseExpression::parse(text, kFields, "klant", XbaseExpression::Use::Filter);
        ASSERT_TRUE(e) << text;
        std::string error;
        EXPECT_TRUE(e->evaluate(r, &error).isNil()) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << " gave: " << error;
        // accepts takes no error argument: a record whose evaluation fails simply doesn't pass the
        // filter.
        EXPECT_FALSE(e->accepts(r)) << text;
    }
}

TEST(XbaseExpression, SingleFieldAndDeletedMark) {
    auto key = XbaseExpression::parse("bedrag", kFields, "", XbaseExpression::Use::Key);
    ASSERT_TRUE(key);
    // The number counts from 1, so BEDRAG is 2. That leaves 0 free to mean that the key is more
    // than a plain field, as with UPPER(NAAM) below.
    EXPECT_EQ(key->singleField(), 2);
    auto composite = XbaseExpression::parse("UPPER(NAAM)", kFields, "", XbaseExpression::Use::Key);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->singleField(), 0);
    auto f = XbaseExpression::parse(".NOT. DELETED()", kFields, "", XbaseExpression::Use::Filter);
    Record r = sample();
    EXPECT_TRUE(f->accepts(r));
    // The same parsed expression is used again: the deleted mark is read from the record at each
    // evaluation, not kept from the first.
    r.isDeleted = true;
    EXPECT_FALSE(f->accepts(r));
}
