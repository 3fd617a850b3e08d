/*
 * Makes a random secret as hexadecimal text and checks whether an Authorization value carries a
 * given one. The two functions share only the scheme prefix and keep no state, so the caller holds
 * the secret.
 */
#include "ServiceSecret.h"

#include "common/Errors.h"

#include <openssl/crypto.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t SecretBytes = 32;
constexpr std::string_view Scheme = "Bearer ";

} // namespace

std::string NewServiceSecret() {
    std::array<unsigned char, SecretBytes> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may deliver fewer bytes than asked for, so each round continues behind what is
        // already filled.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw FileError(std::string("the system's random source cannot be read: ") +
                            std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string secret;
    secret.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes) {
        // High half first: the byte 0xa7 becomes "a7".
        secret += Digits[byte >> 4];
        secret += Digits[byte & 0x0f];
    }
    return secret;
}

bool CarriesSecret(std::string_view authorization, std::string_view secret) {
    // An empty secret matches nothing, otherwise "Bearer " alone would pass. The equal lengths
    // keep the comparison below within both buffers.
    if (secret.empty() || !authorization.starts_with(Scheme) ||
        authorization.size() != Scheme.size() + secret.size()) {
        return false;
    }
    return CRYPTO_memcmp(authorization.data() + Scheme.size(), secret.data(), secret.size()) == 0;
}
