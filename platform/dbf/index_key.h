#pragma once
// The key of an index order: its parsed expression and the type, length and
// decimals of the key text, and the key text of a record or a sought value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/code_page.h"
#include "platform/dbf/dbf_field.h"
#include "platform/dbf/xbase_expression.h"
#include "platform/runtime/value.h"

namespace zorv {

class IndexKey {
public:
    /// Parses `text` as a key of the table. A key that is one field takes its
    /// type, length and decimals; other keys take them from their value on
    /// the blank record. Fails (reason in `error`) when the text does not
    /// parse, gives no text, number, date or logic value on the blank record,
    /// or its length is 0 or over 250.
    static std::optional<IndexKey> make(std::string_view text, const std::vector<DbfField>& fields,
                                        std::string_view alias, const XbaseRecord& blank,
                                        const CodePage& cp, std::string* error = nullptr);

    char type() const { return type_; }
    int length() const { return length_; }
    int decimals() const { return decimals_; }
    const std::string& text() const { return expression_.text(); }

    /// The record's key value (a text cut or padded to the key length); NIL
    /// when the expression fails on it.
    Value value(const XbaseRecord& record) const;
    /// The key text of the record: its value as keyText() writes it.
    std::string of(const XbaseRecord& record) const;
    /// The key text of a value of the key's type: C the text in the table's
    /// code page; N the absolute value with leading zeros in the key's length
    /// and decimals, each character c of a negative number written as
    /// 0x5C - c; D as YYYYMMDD; L as T or F. Always the key's length.
    std::string keyText(const Value& v) const;
    /// What Seek looks for: for a C key the text itself (a prefix), for N and
    /// D keys a text converted first (Val, the date format). Empty optional
    /// when the value's type does not fit the key.
    std::optional<std::string> seekText(const Value& v) const;

private:
    IndexKey(XbaseExpression e, CodePage cp) : expression_(std::move(e)), cp_(std::move(cp)) {}
    XbaseExpression expression_;
    CodePage cp_;
    char type_ = 'C';
    int length_ = 0;
    int decimals_ = 0;
};

}  // namespace zorv
