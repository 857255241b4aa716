// The Hub's transport on WinHTTP, Windows' own HTTPS stack. The same rules as the
// libcurl transport: https only, the server verified against the system's certificate
// store (nothing here turns a check off), no redirects, the connect and exchange
// limits, and a reply body of at most MAX_REPLY_BYTES. Connections are pooled by the
// session, so one Hub reuses them between exchanges.
//
// Not supported: an extra trust root (HubOptions::extra_trust_root_pem). Windows
// tests put their root into the user's certificate store before they start instead.
#if defined(_WIN32)

// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "vg_family/hub/hub.hpp"

namespace vg_family::hub {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct Handle {
    HINTERNET h = nullptr;
    Handle() = default;
    explicit Handle(HINTERNET handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h) WinHttpCloseHandle(h);
    }
};

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    }
    return out;
}

// What went wrong in words, for the log line of an Offline exchange.
std::string failure(const char* step) {
    const DWORD code = GetLastError();
    const char* words = nullptr;
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            words = "timed out";
            break;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            words = "could not resolve the host name";
            break;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            words = "could not connect";
            break;
        case ERROR_WINHTTP_CONNECTION_ERROR:
            words = "the connection was reset";
            break;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
            words = "the server's certificate could not be verified";
            break;
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            words = "the secure connection failed (is the server's certificate trusted?)";
            break;
        case ERROR_WINHTTP_OPERATION_CANCELLED:
            words = "cancelled";
            break;
        default:
            break;
    }
    return words ? fmt::format("{}: {} (error {})", step, words, code)
                 : fmt::format("{} failed with error {}", step, code);
}

int limit_ms(std::chrono::milliseconds limit) {
    return static_cast<int>(std::clamp<std::int64_t>(limit.count(), 1, 0x7fffffff));
}

}  // namespace

void init_http_once() {}

void* Hub::open_client() {
    return WinHttpOpen(L"Vorrel Games", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                       WINHTTP_NO_PROXY_BYPASS, 0);
}

void Hub::close_client(void* client) {
    if (client) WinHttpCloseHandle(static_cast<HINTERNET>(client));
}

std::variant<RawReply, Offline> Hub::send(const std::string& url,
                                          const std::optional<std::string>& token,
                                          std::string_view json_body) {
    const auto started = SteadyClock::now();
    auto cancelled = [this] { return options_.cancel && options_.cancel->load(); };
    auto out_of_time = [&] { return SteadyClock::now() - started > options_.exchange_limit; };

    const std::wstring wide_url = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts) ||
        parts.nScheme != INTERNET_SCHEME_HTTPS) {
        return Offline{"the family server address is not an https address"};
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    const HINTERNET session = static_cast<HINTERNET>(client_);
    const int connect_ms = limit_ms(options_.connect_limit);
    const int exchange_ms = limit_ms(options_.exchange_limit);
    WinHttpSetTimeouts(session, connect_ms, connect_ms, exchange_ms, exchange_ms);

    Handle connection(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
    if (!connection.h) return Offline{failure("connecting")};
    Handle request(WinHttpOpenRequest(connection.h, L"POST", target.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      WINHTTP_FLAG_SECURE));
    if (!request.h) return Offline{failure("opening the request")};
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));

    std::wstring headers = L"content-type: application/json\r\n";
    if (token) headers += L"Authorization: Bearer " + widen(*token) + L"\r\n";
    if (cancelled()) return Offline{"cancelled"};
    if (!WinHttpSendRequest(request.h, headers.c_str(), static_cast<DWORD>(headers.size()),
                            const_cast<char*>(json_body.data()),
                            static_cast<DWORD>(json_body.size()),
                            static_cast<DWORD>(json_body.size()), 0)) {
        return Offline{failure("sending")};
    }
    if (!WinHttpReceiveResponse(request.h, nullptr)) return Offline{failure("receiving")};

    DWORD status = 0;
    DWORD status_size = sizeof(status);
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return Offline{failure("reading the status")};
    }
    if (status > 0xffff) return Offline{fmt::format("unexpected HTTP status {}", status)};

    std::string body;
    for (;;) {
        if (cancelled()) return Offline{"cancelled"};
        if (out_of_time()) {
            return Offline{fmt::format("the exchange took longer than {} ms", exchange_ms)};
        }
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.h, &available)) {
            return Offline{failure("reading the reply")};
        }
        if (available == 0) break;
        if (body.size() + available > MAX_REPLY_BYTES) {
            return Offline{fmt::format("the reply body is larger than {} bytes", MAX_REPLY_BYTES)};
        }
        const std::size_t at = body.size();
        body.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.h, body.data() + at, available, &read)) {
            return Offline{failure("reading the reply")};
        }
        body.resize(at + read);
    }
    return RawReply{static_cast<uint16_t>(status), std::move(body)};
}

}  // namespace vg_family::hub

#endif
