/*
 * Keeps one owned service in a function-local static and builds LinuxVolumes whenever volumes()
 * finds it empty, which is how an empty pointer given to setVolumes brings the Linux service back.
 */
#include "platform/volumes/volume_service.h"

#include "platform/volumes/linux_volumes.h"

namespace zorv {
namespace {

std::unique_ptr<VolumeService>& current() {
    static std::unique_ptr<VolumeService> service;
    return service;
}

}  // namespace

VolumeService::~VolumeService() = default;

VolumeService& volumes() {
    auto& s = current();
    if (!s) s = std::make_unique<LinuxVolumes>();
    return *s;
}

// References from volumes() stay valid only while the returned pointer is kept.
std::unique_ptr<VolumeService> setVolumes(std::unique_ptr<VolumeService> service) {
    auto old = std::move(current());
    current() = std::move(service);
    return old;
}

}  // namespace zorv
