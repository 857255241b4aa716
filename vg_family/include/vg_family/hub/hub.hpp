// The family server client: the HTTPS transport to the family server and its limits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vg_family::hub {

// The server address used when VG_FAMILY_SERVER is not set.
inline constexpr std::string_view DEFAULT_SERVER = "https://vorrel-family.local";
// The largest reply body read; a longer one is a failed exchange.
inline constexpr std::size_t MAX_REPLY_BYTES = 10 * 1024 * 1024;

// Reads VG_FAMILY_SERVER, or gives the default. A value that is not https makes every
// request fail as offline, so it is returned as given.
[[nodiscard]] std::string server_address_from_env();

struct HubOptions {
    // One more trust root (a PEM file) on top of the system's store. Only tests set it:
    // the program always verifies against the system store alone. The WinHTTP
    // transport takes none (its tests trust their root through the user's store).
    std::string extra_trust_root_pem;
    std::chrono::milliseconds exchange_limit{15'000};
    std::chrono::milliseconds connect_limit{8'000};
    // When set and true, a running exchange gives up at once (the owner is ending).
    std::shared_ptr<std::atomic<bool>> cancel;
};

struct Offline {
    std::string text;
    bool operator==(const Offline&) const = default;
};
struct Server {
    uint16_t status = 0;
    std::string text;
    bool operator==(const Server&) const = default;
};
struct NotTheHub {
    uint16_t status = 0;
    bool operator==(const NotTheHub&) const = default;
};
struct Refused {
    uint16_t status = 0;
    std::string text;
    bool operator==(const Refused&) const = default;
};
struct SignedOut {
    std::string text;
    bool operator==(const SignedOut&) const = default;
};
using HubError = std::variant<Offline, Server, NotTheHub, Refused, SignedOut>;

// The status and raw body of one reply.
struct RawReply {
    uint16_t status = 0;
    std::string body;
};

// Owns one HTTPS client (a libcurl handle; a WinHTTP session on Windows), so
// connections are reused between exchanges. Used by one thread at a time (the sync
// thread after start-up).
class Hub {
public:
    explicit Hub(std::string_view base_address, HubOptions options = {});
    ~Hub();
    Hub(Hub&& other) noexcept;
    Hub& operator=(Hub&& other) noexcept;
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // The base address with every trailing "/" removed.
    [[nodiscard]] const std::string& base_address() const { return base_; }
    // The host name of the base address, without scheme, port or path: what the
    // player's messages call the server.
    [[nodiscard]] std::string host_name() const;
    // From now on a running exchange gives up as soon as the flag is true.
    void set_cancel_flag(std::shared_ptr<std::atomic<bool>> flag) {
        options_.cancel = std::move(flag);
    }

    // One POST of a JSON text: the status and body, or Offline. Nothing is sent when
    // the address is not https or the token cannot go into a header.
    [[nodiscard]] std::variant<RawReply, Offline> exchange(std::string_view path,
                                                           const std::optional<std::string>& token,
                                                           std::string_view json_body);

private:
    // The platform's HTTPS client (libcurl's easy handle, or the WinHTTP session).
    static void* open_client();
    static void close_client(void* client);
    // One POST to the whole URL, after exchange's checks.
    [[nodiscard]] std::variant<RawReply, Offline> send(const std::string& url,
                                                       const std::optional<std::string>& token,
                                                       std::string_view json_body);

    std::string base_;
    HubOptions options_;
    void* client_ = nullptr;
};

// The HTTPS client's process-wide set-up (libcurl's global init); the Hub's constructor
// calls it, so it has run on the main thread before the sync thread starts.
void init_http_once();

// Whether a token can be carried in a header value: visible ASCII, space and tab.
[[nodiscard]] bool token_fits_header(std::string_view token);

}  // namespace vg_family::hub
