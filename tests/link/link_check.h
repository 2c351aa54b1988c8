#pragma once
// The checks of the public link program, one function per group of classes.

#include <string>

namespace uses {

/// Counts a failure, naming it on standard error, when `ok` is false.
void check(bool ok, const char* what);

void runtimeAndUi(const std::string& dir);
void general(const std::string& dir);
void dialogs(const std::string& dir);
void gui(const std::string& dir);
void dbf(const std::string& dir);
void zip(const std::string& dir);
void windows(const std::string& dir);

}  // namespace uses
