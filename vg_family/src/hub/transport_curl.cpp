// The Hub's transport on libcurl with OpenSSL (every system but Windows).
#if !defined(_WIN32)

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "vg_base/panic.hpp"
#include "vg_family/hub/hub.hpp"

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

// The system's certificate bundle when libcurl was built to read one and it is there.
// It holds the same certificates as the hashed folder beside it, and libcurl keeps a
// store parsed from a bundle alone across connections: read with the folder as well,
// the whole bundle is parsed again for every new connection (tens of milliseconds).
const char* readable_ca_bundle(CURL* curl) {
    static const std::string bundle = [curl] {
        char* path = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &path) != CURLE_OK || !path)
            return std::string();
        return ::access(path, R_OK) == 0 ? std::string(path) : std::string();
    }();
    return bundle.empty() ? nullptr : bundle.c_str();
}

}  // namespace

void init_http_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        VG_ASSERT(rc == CURLE_OK, "curl_global_init failed: {}", curl_easy_strerror(rc));
    });
}

void* Hub::open_client() {
    return curl_easy_init();
}

void Hub::close_client(void* client) {
    if (client) curl_easy_cleanup(static_cast<CURL*>(client));
}

std::variant<RawReply, Offline> Hub::send(const std::string& url,
                                          const std::optional<std::string>& token,
                                          std::string_view json_body) {
    CURL* curl = static_cast<CURL*>(client_);
    curl_easy_reset(curl);  // keeps the connection cache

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
    if (const char* bundle = readable_ca_bundle(curl)) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle);
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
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

#endif
