// Sealing small secrets (the sign-in token) for the current user: on Linux with a key
// kept in the desktop's Secret Service, on Windows with the Data Protection API.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "vg_base/result.hpp"

namespace vg_family {

// How long one call may wait for the secret store, which may be asking the user to
// unlock it. Past that the call fails instead of holding the program up.
inline constexpr std::chrono::milliseconds SEAL_WAIT_LIMIT{5'000};

// Bytes that only the current user on this device can open again; an error when the
// system offers no way to seal for the user (then nothing is kept).
[[nodiscard]] vg::Result<std::string> seal_for_user(
    std::string_view plain, std::chrono::milliseconds wait = SEAL_WAIT_LIMIT);
// The bytes given to seal_for_user, or why they cannot be opened.
[[nodiscard]] vg::Result<std::string> unseal_for_user(
    std::string_view sealed, std::chrono::milliseconds wait = SEAL_WAIT_LIMIT);

}  // namespace vg_family
