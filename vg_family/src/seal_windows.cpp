// Windows: the Data Protection API seals for the current user's key.
#if defined(_WIN32)

// clang-format off
#include <windows.h>
#include <dpapi.h>
// clang-format on

#include "vg_family/seal.hpp"

namespace vg_family {

// Sealing binds the result to the current Windows user; no extra entropy is given, so unsealing
// needs none. The timeout parameter is unnamed and has no effect here. CRYPTPROTECT_UI_FORBIDDEN
// makes the call fail rather than show a prompt.
vg::Result<std::string> seal_for_user(std::string_view plain, std::chrono::milliseconds) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
        return vg::error("CryptProtectData failed with error " + std::to_string(GetLastError()));
    }
    std::string sealed(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The API allocates the output buffer and leaves the caller to release it with LocalFree, so
    // the bytes are copied into the string first.
    LocalFree(out.pbData);
    return sealed;
}

// Mirrors seal_for_user. Data sealed under another user's key, or altered since, makes the call
// fail and comes back as an error.
vg::Result<std::string> unseal_for_user(std::string_view sealed, std::chrono::milliseconds) {
    DATA_BLOB in{static_cast<DWORD>(sealed.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return vg::error("CryptUnprotectData failed with error " + std::to_string(GetLastError()));
    }
    std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return plain;
}

}  // namespace vg_family

#endif
