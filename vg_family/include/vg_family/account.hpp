// The signed-in family member and the store that keeps the sign-in across restarts:
// "account.json" in the data folder, with the token sealed for the current user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vg_base/result.hpp"

namespace vg_family {

struct Account {
    int64_t person_id = 0;  // at least 1 from the server; not checked when loaded
    std::string name;       // as the server spells it
    std::string token;      // the bearer token: never logged, shown or written in plain

    friend bool operator==(const Account&, const Account&) = default;
};

// How the token is sealed for the user. Tests swap it; the program uses the system's.
struct Sealer {
    std::function<vg::Result<std::string>(std::string_view)> seal;
    std::function<vg::Result<std::string>(std::string_view)> unseal;
};
[[nodiscard]] Sealer system_sealer();

struct AccountStore {
    std::filesystem::path path;  // <data folder>/account.json
    Sealer sealer;
};

// What load_account found: nothing stored, an account, or an error text.
struct AccountLoad {
    std::optional<Account> account;
    std::optional<std::string> error;
};

// The store for "account.json" in the folder. Touches no file.
[[nodiscard]] AccountStore open_account_store(const std::filesystem::path& data_dir,
                                              Sealer sealer = system_sealer());
[[nodiscard]] AccountLoad load_account(const AccountStore& store);
[[nodiscard]] vg::Status save_account(const AccountStore& store, const Account& account);
[[nodiscard]] vg::Status forget_account(const AccountStore& store);
// "file " and the file's path.
[[nodiscard]] std::string describe_account_store(const AccountStore& store);

// Standard Base64 with padding; decoding refuses anything else.
[[nodiscard]] std::string base64_encode(std::string_view bytes);
[[nodiscard]] std::optional<std::string> base64_decode(std::string_view text);

}  // namespace vg_family
