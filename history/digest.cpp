// The digests under which the history keeps bytes: SHA-256, by nettle.
#include <nettle/sha2.h>

#include <array>

#include "history/history.h"

// Gives 64 lowercase hex digits, the key in contents; stored_bytes compares them as text, so
// another case would make stored bytes count as damaged.
std::string digest_of(std::span<const std::byte> bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (const std::uint8_t b : digest) {
        // High half first: 0x3f gives '3', then 'f'.
        text += hex[b >> 4];
        text += hex[b & 0xf];
    }
    return text;
}
