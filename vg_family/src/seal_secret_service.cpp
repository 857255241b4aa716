// Linux: a random 256-bit key lives in the Secret Service (gnome-keyring, KWallet …);
// tokens are sealed with it by AES-256-GCM, so the file alone opens nothing.
#if !defined(_WIN32)

#include <libsecret/secret.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

#include "seal_format.hpp"
#include "vg_family/seal.hpp"

namespace vg_family {
namespace {

// Lookup and store must use the same schema and purpose, or a stored key is not found again.
// Changing either would make seal_for_user create a new key, and tokens sealed under the old one
// would no longer open.
const SecretSchema* key_schema() {
    static const SecretSchema schema = {
        "games.vorrel.FamilyTokenKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

constexpr const char* PURPOSE = "family-sign-in-token";

// Filled by the libsecret callback through a plain pointer. The callback runs on the waiting
// thread, inside the loop of run_with_limit, so done needs no locking. Whoever receives the struct
// must free password and error.
struct Pending {
    bool done = false;
    gchar* password = nullptr;
    gboolean stored = FALSE;
    GError* error = nullptr;
};

// Runs one asynchronous libsecret call on a private main context, cancelling it when
// the wait limit passes, so a keyring that waits for the user cannot hold us for long.
template <typename Start>
Pending run_with_limit(std::chrono::milliseconds wait, Start&& start) {
    Pending pending;
    GMainContext* context = g_main_context_new();
    // Must come before start: an asynchronous call reports to the context that is the thread's
    // default when it begins, and the loop below turns only this one.
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    GSource* timer = g_timeout_source_new(static_cast<guint>(wait.count()));
    // The timer only cancels and does not set done. The loop still waits for the callback to
    // report the cancelled call, so nothing writes to pending after this function has returned.
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
            g_cancellable_cancel(static_cast<GCancellable*>(data));
            return G_SOURCE_REMOVE;
        },
        cancellable, nullptr);
    g_source_attach(timer, context);
    // start must begin a call whose callback sets done, or the loop below never ends.
    start(cancellable, &pending);
    while (!pending.done) g_main_context_iteration(context, TRUE);
    // The timer holds the cancellable without a reference of its own, so it goes first.
    g_source_destroy(timer);
    g_source_unref(timer);
    g_object_unref(cancellable);
    // Let libsecret finish whatever it queued on this context before it goes.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return pending;
}

// Takes over the error and frees it, so the caller's pointer must not be used afterwards.
std::string error_text(GError* error, const char* fallback) {
    std::string text = error ? error->message : fallback;
    if (error) g_error_free(error);
    return text;
}

// The key from the Secret Service: nullopt when none is stored yet.
vg::Result<std::optional<std::string>> lookup_key(std::chrono::milliseconds wait) {
    Pending p = run_with_limit(wait, [](GCancellable* c, Pending* out) {
        secret_password_lookup(
            key_schema(), c,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto* pending = static_cast<Pending*>(data);
                pending->password = secret_password_lookup_finish(result, &pending->error);
                pending->done = true;
            },
            out, "purpose", PURPOSE, nullptr);
    });
    // A failure has to stay distinct from "no key stored". If it came back as an empty optional,
    // seal_for_user would store a new key over one that was merely out of reach.
    if (p.error) return vg::error("the Secret Service did not answer: " + error_text(p.error, ""));
    if (!p.password) return std::optional<std::string>{};
    std::string encoded = p.password;
    secret_password_free(p.password);
    auto key = seal::decode_key(encoded);
    // An error too, and not an empty optional, so a damaged entry is not silently replaced.
    if (!key) return vg::error("the sign-in key in the Secret Service is damaged");
    return std::optional<std::string>{std::move(*key)};
}

vg::Status store_key(const std::string& key, std::chrono::milliseconds wait) {
    const std::string encoded = seal::encode_key(key);
    // Capturing encoded by reference works because run_with_limit returns only after the call has
    // finished.
    Pending p = run_with_limit(wait, [&encoded](GCancellable* c, Pending* out) {
        secret_password_store(
            key_schema(), SECRET_COLLECTION_DEFAULT, "Vorrel Games family sign-in key",
            encoded.c_str(), c,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto* pending = static_cast<Pending*>(data);
                pending->stored = secret_password_store_finish(result, &pending->error);
                pending->done = true;
            },
            out, "purpose", PURPOSE, nullptr);
    });
    if (!p.stored)
        return vg::error("the Secret Service could not keep the sign-in key: " +
                         error_text(p.error, "no reason given"));
    return vg::success();
}

}  // namespace

// The first use creates the key. The wait limits each keyring call by itself, so with 2000 ms a
// first sealing can take about 4000 ms, for the lookup and then the store.
vg::Result<std::string> seal_for_user(std::string_view plain, std::chrono::milliseconds wait) {
    auto found = lookup_key(wait);
    if (!found) return vg::error(found.error());
    std::string key;
    if (found->has_value()) {
        key = **found;
    } else {
        key.resize(seal::KEY_BYTES);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()),
                       static_cast<int>(key.size())) != 1) {
            return vg::error("no random bytes for a sign-in key");
        }
        // Stored before anything is sealed; otherwise a failed store would leave a token whose key
        // is lost.
        if (auto stored = store_key(key, wait); !stored) return vg::error(stored.error());
    }
    return seal::aes_gcm_seal(key, plain);
}

vg::Result<std::string> unseal_for_user(std::string_view sealed, std::chrono::milliseconds wait) {
    auto found = lookup_key(wait);
    if (!found) return vg::error(found.error());
    // No key is created here, since a new one could not open a token that is already sealed.
    if (!found->has_value()) return vg::error("this user's Secret Service holds no sign-in key");
    return seal::aes_gcm_open(**found, sealed);
}

}  // namespace vg_family

#endif
