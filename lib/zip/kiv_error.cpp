/*
 * Routes an error either to a catching scope as an exception or to a handler as a call.
 * RecoverScope objects keep a shared count, and Raise and _Break throw while it is above 0.
 */
#include "lib/zip/kiv_error.h"

#include "lib/zip/kiv_message_boxes.h"

namespace zorv {
namespace {

// A count and not a flag, so that leaving an inner scope keeps the outer one active.
int g_scopes = 0;
KivErrorHandler g_handler;

void callHandler(const KivErrorHandler& handler, const KivError& error) {
    if (handler)
        handler(error);
    else
        kivErrorHandler()(error);
}

}  // namespace

KivError::~KivError() = default;

void KivError::throwSelf() const {
    // Throws by static type, so a derived error must override this to be caught as its own class.
    throw *this;
}

const KivError& KivError::Raise(const KivErrorHandler& handler) const {
    if (RecoverScope::active()) throwSelf();
    callHandler(handler, *this);
    return *this;
}

const KivError& KivError::_Raise(const KivErrorHandler& handler) const {
    callHandler(handler, *this);
    return *this;
}

const KivError& KivError::_Break() const {
    if (RecoverScope::active()) throwSelf();
    return *this;
}

RecoverScope::RecoverScope() {
    ++g_scopes;
}
RecoverScope::~RecoverScope() {
    --g_scopes;
}
bool RecoverScope::active() {
    return g_scopes > 0;
}

KivErrorHandler kivErrorHandler() {
    if (g_handler) return g_handler;
    return [](const KivError& error) { KivMessageStop(Value(error.description())); };
}

KivErrorHandler setKivErrorHandler(KivErrorHandler handler) {
    KivErrorHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

}  // namespace zorv
