#pragma once
// Values placed into an ODBC connection string.

#include <string>
#include <string_view>

namespace zorv {

/// `value` as one attribute value: unchanged when it holds no ";", "{" or
/// "}", else in braces with every "}" doubled, so that it cannot end the
/// attribute or add another one.
std::string odbcAttributeValue(std::string_view value);

}  // namespace zorv
