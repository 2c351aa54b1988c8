#pragma once
// An ODBC connection string split into its key=value parts.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv::sql {

class ConnectString {
public:
    /// Splits "Key=Value;Key={Value;with;semicolons};..."; keys keep their spelling.
    explicit ConnectString(std::string_view text);
    /// The value of a key, found ignoring case ("" when absent).
    std::string value(std::string_view key) const;
    bool contains(std::string_view key) const;
    /// The string again with every key in capitals (DRIVER=..;DBQ=..), values
    /// with a semicolon or brace wrapped in braces.
    std::string withUpperKeys() const;

private:
    const std::string* find(std::string_view key) const;
    std::vector<std::pair<std::string, std::string>> parts_;
};

}  // namespace zorv::sql
