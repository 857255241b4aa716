// Built only beside the Secret Service branch, which seals with it.
#if !defined(_WIN32)

#include "seal_format.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace vg_family::seal {
namespace {

constexpr unsigned char VERSION = 1;
// 12 bytes is the nonce length OpenSSL assumes for GCM, so neither function has to set it on the
// context.
constexpr std::size_t NONCE_BYTES = 12;
constexpr std::size_t TAG_BYTES = 16;
// Binds a sealed token to its use, so other sealed data cannot pass for a token.
constexpr std::string_view CONTEXT = "vorrel-games family token";

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}
unsigned char* bytes(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

}  // namespace

// GCM cipher text is as long as the plain text, so the size is known at the start. A 5-byte token
// gives 1 + 12 + 5 + 16 = 34 bytes: nonce from offset 1, cipher text from 13, tag from 18.
vg::Result<std::string> aes_gcm_seal(std::string_view key, std::string_view plain) {
    if (key.size() != KEY_BYTES) return vg::error("the sign-in key has the wrong size");
    std::string out(1 + NONCE_BYTES + plain.size() + TAG_BYTES, '\0');
    out[0] = static_cast<char>(VERSION);
    unsigned char* nonce = bytes(out) + 1;
    // Each call needs a fresh nonce, because using one twice under the same key breaks the
    // protection GCM gives.
    if (RAND_bytes(nonce, NONCE_BYTES) != 1) return vg::error("no random bytes for sealing");
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    unsigned char* cipher = nonce + NONCE_BYTES;
    // The order matters: key and nonce, then CONTEXT, which is authenticated but not stored (hence
    // the null output), then the token. The tag can only be fetched once the final call has
    // completed it.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(CONTEXT),
                          static_cast<int>(CONTEXT.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, bytes(plain), static_cast<int>(plain.size())) !=
            1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, cipher + plain.size()) !=
            1) {
        return vg::error("sealing failed");
    }
    return out;
}

vg::Result<std::string> aes_gcm_open(std::string_view key, std::string_view sealed) {
    if (key.size() != KEY_BYTES) return vg::error("the sign-in key has the wrong size");
    // The least size is 29 bytes, an empty token. Checking it first makes reading sealed[0] valid
    // and keeps the subtraction below from wrapping.
    if (sealed.size() < 1 + NONCE_BYTES + TAG_BYTES ||
        static_cast<unsigned char>(sealed[0]) != VERSION) {
        return vg::error("the sealed token has an unknown form");
    }
    const std::string_view nonce = sealed.substr(1, NONCE_BYTES);
    const std::string_view cipher =
        sealed.substr(1 + NONCE_BYTES, sealed.size() - 1 - NONCE_BYTES - TAG_BYTES);
    // Copied because the OpenSSL control call takes a pointer to writable memory.
    std::string tag(sealed.substr(sealed.size() - TAG_BYTES));
    std::string plain(cipher.size(), '\0');
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    // CONTEXT must be fed in just as in sealing. The final call compares the tag, so until it
    // succeeds the decrypted bytes are unproven and must not leave this function. A wrong key or
    // one changed byte fails there.
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(CONTEXT),
                          static_cast<int>(CONTEXT.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(cipher),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + len, &len) != 1) {
        return vg::error("the sealed token was not sealed for this user or is damaged");
    }
    return plain;
}

std::string encode_key(std::string_view key) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (const char c : key) {
        // The cast comes before the shift because char may be signed, and a negative value would
        // index outside HEX. The byte 0xAF gives "af".
        text += HEX[static_cast<unsigned char>(c) >> 4];
        text += HEX[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

// Accepts just what encode_key writes for a full key: 64 characters, with no capitals. "af"
// becomes 10 * 16 + 15 = 175; a bad character refuses the whole text.
std::optional<std::string> decode_key(std::string_view text) {
    if (text.size() != 2 * KEY_BYTES) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string key;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key += static_cast<char>(hi * 16 + lo);
    }
    return key;
}

}  // namespace vg_family::seal

#endif
