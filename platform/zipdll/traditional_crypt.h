/*
 * Encrypts and decrypts byte by byte, XORing with a stream byte drawn from three running keys that
 * the password sets up and each plain byte advances. Bytes must therefore pass in stream order,
 * with a fresh object for each stream.
 */
#pragma once
// Traditional PKWARE encryption: the three keys and their byte stream.

#include <zlib.h>

#include <cstdint>
#include <string_view>

namespace zorv::zipdll {

class TraditionalCrypt {
public:
    explicit TraditionalCrypt(std::string_view password) {
        for (char c : password) updateKeys(static_cast<uint8_t>(c));
    }
    uint8_t encrypt(uint8_t plain) {
        const uint8_t out = plain ^ streamByte();
        updateKeys(plain);
        return out;
    }
    uint8_t decrypt(uint8_t cipher) {
        const uint8_t plain = cipher ^ streamByte();
        // Advancing by the plain byte, as encrypt does, keeps both sides in step.
        updateKeys(plain);
        return plain;
    }

private:
    static uint32_t crcByte(uint32_t crc, uint8_t b) {
        return get_crc_table()[(crc ^ b) & 0xFF] ^ (crc >> 8);
    }
    uint8_t streamByte() const {
        // Cut to 16 bits so that the product fits in 32.
        const uint32_t t = (key2_ | 2) & 0xFFFF;
        return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    }
    void updateKeys(uint8_t b) {
        // The order matters: each key is computed from the one just updated.
        key0_ = crcByte(key0_, b);
        key1_ = (key1_ + (key0_ & 0xFF)) * 134775813 + 1;
        key2_ = crcByte(key2_, static_cast<uint8_t>(key1_ >> 24));
    }
    uint32_t key0_ = 0x12345678, key1_ = 0x23456789, key2_ = 0x34567890;
};

}  // namespace zorv::zipdll
