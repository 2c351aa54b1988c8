#pragma once
// The versions the zip and unzip backends report: they choose the layout of
// the command records.

#include <cstdint>

namespace zorv::zipdll {

constexpr uint32_t kZipDllVersion = 154;
constexpr uint32_t kUnzDllVersion = 152;

/// The zip backend's version.
inline uint32_t GetZipDllVersion() {
    return kZipDllVersion;
}
/// The unzip backend's version.
inline uint32_t GetUnzDllVersion() {
    return kUnzDllVersion;
}

}  // namespace zorv::zipdll
