// Facts about the running program that each system gives in its own way.
#pragma once

#include <filesystem>
#include <optional>

namespace vg {

// The program's own file (GetModuleFileNameW on Windows, /proc/self/exe here), or
// nullopt when the system does not say.
[[nodiscard]] std::optional<std::filesystem::path> executable_path();

// Hands memory the allocator holds free back to the system (malloc_trim with glibc;
// nothing where the allocator does it by itself).
void release_free_memory();

}  // namespace vg
