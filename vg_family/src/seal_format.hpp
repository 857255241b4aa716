// AES-256-GCM sealing of a token under a key, and the key's text form in the store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vg_base/result.hpp"

namespace vg_family::seal {

inline constexpr std::size_t KEY_BYTES = 32;

// version byte 1, a 12-byte random nonce, the cipher text, the 16-byte tag.
[[nodiscard]] vg::Result<std::string> aes_gcm_seal(std::string_view key, std::string_view plain);
[[nodiscard]] vg::Result<std::string> aes_gcm_open(std::string_view key, std::string_view sealed);

// Lowercase hexadecimal: the Secret Service keeps text.
[[nodiscard]] std::string encode_key(std::string_view key);
[[nodiscard]] std::optional<std::string> decode_key(std::string_view text);

}  // namespace vg_family::seal
