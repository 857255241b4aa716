/*
 * Asks the operating system about the running process: where its executable lies, and to take back
 * heap memory that is free but still held.
 */
#include "vg_base/process.hpp"

#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vg {

std::optional<std::filesystem::path> executable_path() {
#if defined(_WIN32)
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), 32768);
    // A result equal to the buffer size means the path was cut off.
    if (n == 0 || n >= 32768) return std::nullopt;
    buffer.resize(n);
    return std::filesystem::path(buffer);
#else
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe;
#endif
}

void release_free_memory() {
#if defined(__GLIBC__)
    // Only glibc has this call; elsewhere the function does nothing.
    malloc_trim(0);
#endif
}

}  // namespace vg
