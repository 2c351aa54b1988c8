/*
 * Tells whether a non-loopback interface with an IPv4 or IPv6 address is up and running, by
 * walking the system's interface list, unless a replacement test has been set.
 */
#include "lib/transfer/internet_connection.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace zorv {
namespace {

std::function<bool()>& replacement() {
    // A function-local static is created at first use, so it does not depend on initialisation
    // order.
    static std::function<bool()> test;
    return test;
}

bool anyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // getifaddrs may list an interface without an address.
        if (!a->ifa_addr) continue;
        const auto family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

}  // namespace

bool IsInternetConnected() {
    if (replacement()) return replacement()();
    return anyInterfaceUp();
}

void setInternetConnectedForTests(std::function<bool()> test) {
    replacement() = std::move(test);
}

}  // namespace zorv
