#pragma once
// A restricted Xbase expression for index keys and filters: parsed once into
// a tree, evaluated per record. Only field names of the one table, literals,
// the operators and the functions of a fixed table are accepted; anything
// else is refused when parsed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf_field.h"
#include "platform/runtime/value.h"

namespace zorv {

/// What an expression reads of the current record.
class XbaseRecord {
public:
    virtual ~XbaseRecord() = default;
    /// The value of field n (1-based), as DbfTable::fieldGet gives it.
    virtual Value field(int n) const = 0;
    virtual bool deleted() const = 0;
    virtual uint32_t recNo() const = 0;
};

class XbaseExpression {
public:
    enum class Use { Key, Filter };

    XbaseExpression();
    ~XbaseExpression();
    XbaseExpression(XbaseExpression&&) noexcept;
    XbaseExpression& operator=(XbaseExpression&&) noexcept;

    /// Parses `text` against the table's fields; `alias` is the only alias
    /// accepted before "->". Memo fields are accepted only in filters. On
    /// failure the expression stays empty and `error` holds the reason.
    static std::optional<XbaseExpression> parse(std::string_view text,
                                                const std::vector<DbfField>& fields,
                                                std::string_view alias, Use use,
                                                std::string* error = nullptr);

    /// The text as given to parse().
    const std::string& text() const;
    /// The value for the record; NIL after a run-time error (division by
    /// zero, mixed types, a result over 64 KB), whose reason goes to `error`.
    Value evaluate(const XbaseRecord& record, std::string* error = nullptr) const;
    /// For a filter: TRUE only when the value is the logic TRUE; a run-time
    /// error or another type fails the record.
    bool accepts(const XbaseRecord& record) const;
    /// The single field the expression consists of (1-based), 0 otherwise.
    int singleField() const;

    /// The parsed tree (defined in the source file).
    struct Node;

private:
    std::string text_;
    std::shared_ptr<const Node> root_;
    int singleField_ = 0;
};

}  // namespace zorv
