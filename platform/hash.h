// hash.h — FNV-1a over bytes: short, stable names for paths and keys, and a second hash
// beside the standard library's where two together must leave no collision to fear. Stable
// across runs and builds, as names kept on disk need; not a secret.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace platform
