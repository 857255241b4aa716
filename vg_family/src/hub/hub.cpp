/*
 * Holds the platform-neutral half of an HTTPS client: where the server address comes from, who
 * owns the client handle, and the checks made before a request leaves. An exchange passes the
 * address, token and handle checks in turn, then goes to the platform's send with the joined URL.
 * A failed check comes back as an Offline value, not an exception.
 */
#include "vg_family/hub/hub.hpp"

#include <cstdlib>

namespace vg_family::hub {
namespace {

std::string trim_trailing_slashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return std::string(text);
}

constexpr std::string_view HTTPS = "https://";

}  // namespace

std::string server_address_from_env() {
    const char* value = std::getenv("VG_FAMILY_SERVER");
    // A variable that is set but empty counts as unset.
    if (value && *value) return value;
    return std::string(DEFAULT_SERVER);
}

bool token_fits_header(std::string_view token) {
    for (const char c : token) {
        // Without the unsigned cast, bytes from 0x80 up could compare as negative. Carriage return
        // and line feed fall below 0x20 and are refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return false;
    }
    return true;
}

Hub::Hub(std::string_view base_address, HubOptions options)
    : base_(trim_trailing_slashes(base_address)), options_(std::move(options)) {
    init_http_once();
    client_ = open_client();
}

Hub::~Hub() {
    close_client(client_);
}

Hub::Hub(Hub&& other) noexcept
    : base_(std::move(other.base_)), options_(std::move(other.options_)), client_(other.client_) {
    // Leaves the source without a handle, so its destructor does not close the one that moved
    // here.
    other.client_ = nullptr;
}

Hub& Hub::operator=(Hub&& other) noexcept {
    if (this != &other) {
        close_client(client_);
        base_ = std::move(other.base_);
        options_ = std::move(other.options_);
        client_ = other.client_;
        other.client_ = nullptr;
    }
    return *this;
}

std::string Hub::host_name() const {
    std::string_view rest = base_;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    // A bracketed IPv6 address holds colons of its own, so it is cut at the bracket: "[::1]:8443"
    // gives "[::1]".
    if (!rest.empty() && rest.front() == '[')
        return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

std::variant<RawReply, Offline> Hub::exchange(std::string_view path,
                                              const std::optional<std::string>& token,
                                              std::string_view json_body) {
    if (base_.compare(0, HTTPS.size(), HTTPS) != 0) {
        return Offline{"the family server address must begin with https://"};
    }
    // Checked before any header is built, so a token that would split a header line
    // never reaches the wire.
    if (token && !token_fits_header(*token)) {
        return Offline{"the sign-in token holds a character a header cannot carry"};
    }
    if (!client_) return Offline{"the HTTPS client could not be set up"};
    return send(base_ + std::string(path), token, json_body);
}

}  // namespace vg_family::hub
