#include "link_check.h"
namespace uses {
void dbf(const std::string&) {}
void zip(const std::string&) {}
void windows(const std::string&) {}
}  // namespace uses
