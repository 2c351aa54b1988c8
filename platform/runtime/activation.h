#pragma once
// The activation stack: every routine of the system keeps its name (in
// capitals; for a method CLASS:METHOD) and its current line here, so that
// call-stack texts and the diagnostic log can read them.

#include <string>

namespace zorv {

class Activation {
public:
    Activation(const char* name, int line);
    ~Activation();
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;

    void setLine(int line) { line_ = line; }
    const char* name() const { return name_; }
    int line() const { return line_; }

private:
    const char* name_;
    int line_;
};

/// Name of the routine `depth` levels up (0 = the innermost); "" beyond the outermost.
std::string ProcName(int depth);
/// Current line of the routine `depth` levels up; 0 beyond the outermost.
int ProcLine(int depth);

}  // namespace zorv

/// Opens the activation of the current routine; NAME in capitals.
#define ZORV_ROUTINE(NAME) ::zorv::Activation zorvActivation_(NAME, __LINE__)
/// Records the current line in the routine's activation.
#define ZORV_LINE() zorvActivation_.setLine(__LINE__)
