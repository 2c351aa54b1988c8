#pragma once
// One value of a result row in the form an export writes it: a text already
// in the encoding asked for, or a number, logic or date to be formatted.

#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/runtime/date.h"

namespace zorv::sql {

struct FieldText {
    enum class Kind : uint8_t { Nil, Text, Number, Logic, Date, Other };
    Kind kind = Kind::Nil;
    /// Kind::Text: the bytes; Kind::Number: the digits as the source stores
    /// them, when it stores text ("" otherwise).  Valid until the row moves
    /// or the same field is read again.
    std::string_view text;
    /// Kind::Number: `text` already has the column's declared layout.
    bool layoutKept = false;
    /// Kind::Number from a row read at once: `number` is not worked out;
    /// numberValue() reads it from `text`.
    bool numberPending = false;
    /// Kind::Number: a number the query engine worked out, not known as a
    /// field's value in its row: written within its column.
    bool computed = false;
    double number = 0;
    bool logic = false;
    /// Kind::Date: the date (field reads only) and its YYYYMMDD (every read).
    Date date;
    int32_t ymd = 0;

    /// Kind::Number: the value, from the stored digits when it is pending.
    double numberValue() const {
        if (!numberPending) return number;
        const char* const end = text.data() + text.size();
        if (text.find('.') == std::string_view::npos) {
            int64_t whole = 0;
            std::from_chars(text.data(), end, whole);
            return static_cast<double>(whole);
        }
        double v = 0;
        std::from_chars(text.data(), end, v);
        return v;
    }
    /// Sets `date` and `ymd`.
    void setDate(Date d) {
        date = d;
        ymd = d.isNull() ? 0 : d.year() * 10000 + d.month() * 100 + d.day();
    }
    /// Kind::Date: the date, also when only `ymd` is set.
    Date dateValue() const {
        if (!date.isNull() || kind != Kind::Date) return date;
        return Date::fromYmd(ymd / 10000, ymd / 100 % 100, ymd % 100);
    }
};

}  // namespace zorv::sql
