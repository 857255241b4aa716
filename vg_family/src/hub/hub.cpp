#include "vg_family/hub/hub.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <mutex>

#include "vg_base/panic.hpp"

namespace vg_family::hub {
namespace {

struct BodySink {
    std::string body;
    bool too_long = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (sink->body.size() + bytes > MAX_REPLY_BYTES) {
        sink->too_long = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    sink->body.append(data, bytes);
    return bytes;
}

int check_cancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;
}

// Adds the test trust root to the store libcurl already loaded from the system, so
// the system's roots stay trusted too.
CURLcode add_trust_root(CURL*, void* ssl_ctx, void* user) {
    const auto* pem_path = static_cast<const std::string*>(user);
    BIO* bio = BIO_new_file(pem_path->c_str(), "r");
    if (!bio) return CURLE_SSL_CACERT_BADFILE;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    int added = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    BIO_free(bio);
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

std::string trim_trailing_slashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return std::string(text);
}

constexpr std::string_view HTTPS = "https://";

}  // namespace

std::string server_address_from_env() {
    const char* value = std::getenv("VG_FAMILY_SERVER");
    if (value && *value) return value;
    return std::string(DEFAULT_SERVER);
}

void init_http_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        VG_ASSERT(rc == CURLE_OK, "curl_global_init failed: {}", curl_easy_strerror(rc));
    });
}

bool token_fits_header(std::string_view token) {
    for (const char c : token) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return false;
    }
    return true;
}

Hub::Hub(std::string_view base_address, HubOptions options)
    : base_(trim_trailing_slashes(base_address)), options_(std::move(options)) {
    init_http_once();
    curl_ = curl_easy_init();
}

Hub::~Hub() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

Hub::Hub(Hub&& other) noexcept
    : base_(std::move(other.base_)), options_(std::move(other.options_)), curl_(other.curl_) {
    other.curl_ = nullptr;
}

Hub& Hub::operator=(Hub&& other) noexcept {
    if (this != &other) {
        if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
        base_ = std::move(other.base_);
        options_ = std::move(other.options_);
        curl_ = other.curl_;
        other.curl_ = nullptr;
    }
    return *this;
}

std::string Hub::host_name() const {
    std::string_view rest = base_;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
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
    if (!curl_) return Offline{"the HTTPS client could not be set up"};
    CURL* curl = static_cast<CURL*>(curl_);
    curl_easy_reset(curl);  // keeps the connection cache

    const std::string url = base_ + std::string(path);
    char error_text[CURL_ERROR_SIZE] = {};
    BodySink sink;
    curl_slist* headers = nullptr;
    if (token) headers = curl_slist_append(headers, ("Authorization: Bearer " + *token).c_str());
    headers = curl_slist_append(headers, "content-type: application/json");
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.exchange_limit.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options_.connect_limit.count()));
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json_body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_REPLY_BYTES));
    if (options_.cancel) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &check_cancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, options_.cancel.get());
    }
    if (!options_.extra_trust_root_pem.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &add_trust_root);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &options_.extra_trust_root_pem);
    }

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The request's pointers die with this call; leave none behind in the handle.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(headers);

    if (sink.too_long || rc == CURLE_FILESIZE_EXCEEDED) {
        return Offline{fmt::format("the reply body is larger than {} bytes", MAX_REPLY_BYTES)};
    }
    if (rc != CURLE_OK) {
        const std::string detail = error_text[0] ? std::string(error_text) : curl_easy_strerror(rc);
        return Offline{detail};
    }
    if (status < 0 || status > 0xffff)
        return Offline{fmt::format("unexpected HTTP status {}", status)};
    return RawReply{static_cast<uint16_t>(status), std::move(sink.body)};
}

}  // namespace vg_family::hub
