// The Hub's transport on WinHTTP, Windows' own HTTPS stack. The same rules as the
// libcurl transport: https only, the server verified against the system's certificate
// store (nothing here turns a check off), no redirects, the connect and exchange
// limits, and a reply body of at most MAX_REPLY_BYTES. Connections are pooled by the
// session, so one Hub reuses them between exchanges.
//
// A blocking WinHTTP call cannot be broken off (closing its handle from another thread
// does not end it under Wine), so with a cancel flag the exchange runs on a thread of
// its own and a cancel returns at once; that thread ends by itself within the time
// limits, keeping the session open until then.
//
// Not supported: an extra trust root (HubOptions::extra_trust_root_pem). Windows
// tests put their root into the user's certificate store before they start instead.
#if defined(_WIN32)

// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
        case WSAETIMEDOUT:  // what Wine gives for a reply that does not come in time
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

// The WinHTTP session, owned by the Hub and by each exchange thread still running.
struct Client {
    HINTERNET session = nullptr;
    std::atomic<int> owners{1};
};

void release(Client* client) {
    if (client->owners.fetch_sub(1) == 1) {
        WinHttpCloseHandle(client->session);
        delete client;
    }
}

using Reply = std::variant<RawReply, Offline>;

// One exchange, start to end, on the calling thread; the cancel flag is looked at
// between its steps.
Reply exchange_on(HINTERNET session, const std::string& url,
                  const std::optional<std::string>& token, std::string_view json_body,
                  const HubOptions& options) {
    const auto started = SteadyClock::now();
    auto cancelled = [&] { return options.cancel && options.cancel->load(); };
    auto out_of_time = [&] { return SteadyClock::now() - started > options.exchange_limit; };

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

    const int connect_ms = limit_ms(options.connect_limit);
    const int exchange_ms = limit_ms(options.exchange_limit);

    Handle connection(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
    if (!connection.h) return Offline{failure("connecting")};
    Handle request(WinHttpOpenRequest(connection.h, L"POST", target.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      WINHTTP_FLAG_SECURE));
    if (!request.h) return Offline{failure("opening the request")};
    // The limits belong to this request (another exchange may be on the session); the
    // wait for the reply's headers has a limit of its own.
    WinHttpSetTimeouts(request.h, connect_ms, connect_ms, exchange_ms, exchange_ms);
    DWORD response_ms = static_cast<DWORD>(exchange_ms);
    WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms,
                     sizeof(response_ms));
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
    // A connection that ends before the promised length is a failed exchange, not a
    // short reply.
    DWORD promised = 0;
    DWORD promised_size = sizeof(promised);
    const bool has_length = WinHttpQueryHeaders(
        request.h, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
        WINHTTP_HEADER_NAME_BY_INDEX, &promised, &promised_size, WINHTTP_NO_HEADER_INDEX);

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
    if (has_length && body.size() < promised) {
        return Offline{
            fmt::format("the connection closed after {} of {} reply bytes", body.size(), promised)};
    }
    return RawReply{static_cast<uint16_t>(status), std::move(body)};
}

}  // namespace

void init_http_once() {}

void* Hub::open_client() {
    HINTERNET session = WinHttpOpen(L"Vorrel Games", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session) return nullptr;
    Client* client = new Client;
    client->session = session;
    return client;
}

void Hub::close_client(void* client) {
    if (client) release(static_cast<Client*>(client));
}

std::variant<RawReply, Offline> Hub::send(const std::string& url,
                                          const std::optional<std::string>& token,
                                          std::string_view json_body) {
    Client* client = static_cast<Client*>(client_);
    if (!options_.cancel) return exchange_on(client->session, url, token, json_body, options_);

    struct Outcome {
        std::mutex lock;
        std::condition_variable done;
        std::optional<Reply> reply;
    };
    auto outcome = std::make_shared<Outcome>();
    client->owners.fetch_add(1);
    std::thread([outcome, client, url, token, body = std::string(json_body), options = options_] {
        Reply reply = exchange_on(client->session, url, token, body, options);
        {
            const std::lock_guard guard(outcome->lock);
            outcome->reply = std::move(reply);
        }
        outcome->done.notify_all();
        release(client);
    }).detach();
    std::unique_lock guard(outcome->lock);
    while (!outcome->reply) {
        if (options_.cancel->load()) return Offline{"cancelled"};
        outcome->done.wait_for(guard, std::chrono::milliseconds(20));
    }
    return std::move(*outcome->reply);
}

}  // namespace vg_family::hub

#endif
