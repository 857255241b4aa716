/*
 * Keeps one sign-in as a small JSON object on disk. Saving seals the token through the store's
 * sealer and then turns the sealed bytes into Base64, since they need not be valid text; loading
 * undoes the two steps in reverse. A load ends in an account, an error text with a common prefix,
 * or neither when nothing is stored. Loading can also write: a token found in plain is passed to
 * save_account.
 */
#include "vg_family/account.hpp"

#include <fmt/format.h>

#include "vg_base/utf8.hpp"
#include "vg_core/json/read.hpp"
#include "vg_core/json/write.hpp"
#include "vg_core/store/files.hpp"
#include "vg_family/seal.hpp"

namespace vg_family {

namespace fs = std::filesystem;
namespace json = vg_core::json;

namespace {

constexpr std::string_view UNREADABLE = "account file unreadable: ";
constexpr char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of one digit, or -1 for any other character, "=" included, so padding must be
// handled before this is called.
int b64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

AccountLoad unreadable(std::string_view reason) {
    return {std::nullopt, std::string(UNREADABLE) + std::string(reason)};
}

}  // namespace

// Each group of up to three bytes fills 24 bits from the top, and n bytes give n + 1 digits, the
// rest being "=". The single byte "M" (0x4D) makes the chunk 0x4D0000, whose first two digits are
// 19 and 16: "TQ==".
std::string base64_encode(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t chunk = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Without the unsigned cast a byte of 0x80 or more could be sign-extended and
            // overwrite the bits of the bytes before it.
            chunk = (chunk << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? B64[(chunk >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Empty text gives an empty string, not nullopt. The length check also keeps text[i + k] in range.
std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        uint32_t chunk = 0;
        int pads = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only as the third or fourth character of the last group. It still
            // shifts the chunk, so the real bytes stay at the top: "TQ==" has two pads and keeps
            // one byte, "M". A digit after a pad, as in "TQ=A", is refused below.
            if (c == '=' && last && k >= 2) {
                ++pads;
                chunk <<= 6;
                continue;
            }
            const int v = b64_value(c);
            if (v < 0 || pads > 0) return std::nullopt;
            chunk = (chunk << 6) | static_cast<uint32_t>(v);
        }
        const int keep = 3 - pads;
        for (int k = 0; k < keep; ++k) out += static_cast<char>((chunk >> (16 - 8 * k)) & 0xff);
    }
    return out;
}

Sealer system_sealer() {
    // The lambdas leave the wait at its default, because a Sealer's functions take the bytes
    // alone.
    return {[](std::string_view plain) { return seal_for_user(plain); },
            [](std::string_view sealed) { return unseal_for_user(sealed); }};
}

AccountStore open_account_store(const fs::path& data_dir, Sealer sealer) {
    return {data_dir / "account.json", std::move(sealer)};
}

AccountLoad load_account(const AccountStore& store) {
    auto read = vg_core::read_whole_file(store.path);
    if (!read) return unreadable(read.error());
    if (!read->has_value()) return {};
    auto parsed = json::parse(**read, {json::GAMES_MAX_DEPTH, json::Repeats::Refuse});
    if (!parsed) return unreadable(parsed.error());
    const json::Object* object = parsed->if_object();
    if (!object) return unreadable("not a JSON object");
    const json::Value* person = object->find("personId");
    const json::Value* name = object->find("name");
    const json::Value* sealed = object->find("protectedToken");
    const json::Value* plain = object->find("token");
    if (!person || !person->as_i64()) return unreadable("\"personId\" is not an integer");
    if (!name || !name->is_string()) return unreadable("\"name\" is not a string");
    // A sealed token takes precedence over a plain one, so a "protectedToken" of the wrong type is
    // an error even when "token" is usable.
    if (sealed && !sealed->is_string()) return unreadable("\"protectedToken\" is not a string");
    if (!sealed && (!plain || !plain->is_string())) return unreadable("no token");

    Account account{*person->as_i64(), name->string(), {}};
    if (sealed) {
        const auto bytes = base64_decode(sealed->string());
        if (!bytes) return unreadable("\"protectedToken\" is not Base64");
        auto token = store.sealer.unseal(*bytes);
        if (!token) return unreadable(token.error());
        if (!vg::is_valid_utf8(*token)) return unreadable("the token is not UTF-8");
        account.token = std::move(*token);
        return {std::move(account), std::nullopt};
    }
    // An older file kept the token in plain: seal it now. If that fails the sign-in
    // still holds for this run and the file stays as it was.
    account.token = plain->string();
    (void)save_account(store, account);
    return {std::move(account), std::nullopt};
}

vg::Status save_account(const AccountStore& store, const Account& account) {
    // Sealing comes before any disk work, so when it fails the stored file is untouched and the
    // token is not written unsealed.
    auto sealed = store.sealer.seal(account.token);
    if (!sealed) return vg::error(sealed.error());
    if (store.path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(store.path.parent_path(), ec);
        if (ec) return vg::error(ec.message());
    }
    std::string text = fmt::format("{{\"personId\":{},\"name\":", account.person_id);
    json::append_string(text, account.name);
    text += ",\"protectedToken\":";
    json::append_string(text, base64_encode(*sealed));
    text += '}';
    return vg_core::write_atomic(store.path, text);
}

vg::Status forget_account(const AccountStore& store) {
    std::error_code ec;
    fs::remove(store.path, ec);
    // A file that is already gone counts as success, so forgetting twice is fine.
    if (ec && ec != std::errc::no_such_file_or_directory) return vg::error(ec.message());
    return vg::success();
}

std::string describe_account_store(const AccountStore& store) {
    return "file " + store.path.string();
}

}  // namespace vg_family
