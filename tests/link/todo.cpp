#include "link_check.h"
namespace uses {
void windows(const std::string&) {}
}  // namespace uses
