/*
 * Keeps one shared vector of pointers to the live activations: constructing one pushes it,
 * destroying it pops it, and the two lookup functions count from the newest end.
 */
#include "platform/runtime/activation.h"

#include <vector>

namespace zorv {
namespace {

std::vector<Activation*>& stack() {
    static std::vector<Activation*> s;
    return s;
}

const Activation* at(int depth) {
    const auto& s = stack();
    if (depth < 0 || static_cast<size_t>(depth) >= s.size()) return nullptr;
    // With three entries, depth 0 reads index 2 and depth 2 reads index 0.
    return s[s.size() - 1 - static_cast<size_t>(depth)];
}

}  // namespace

Activation::Activation(const char* name, int line) : name_(name), line_(line) {
    stack().push_back(this);
}

Activation::~Activation() {
    auto& s = stack();
    // Activations end in reverse order of their start.
    if (!s.empty() && s.back() == this) s.pop_back();
}

std::string ProcName(int depth) {
    const Activation* a = at(depth);
    return a ? a->name() : std::string();
}

int ProcLine(int depth) {
    const Activation* a = at(depth);
    return a ? a->line() : 0;
}

}  // namespace zorv
