// A Secret Service that takes every call and never answers (a locked keyring waiting
// for the user looks the same from here): sealing and unsealing give up after their
// wait limit instead of holding the program, and a stored sign-in then reads as an
// unreadable account file.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "test_env.hpp"
#include "vg_family/account.hpp"
#include "vg_family/seal.hpp"

namespace vg_family {
namespace {

// GDBus hands a method call to the handler if it is declared here and answers undeclared ones
// itself with an error. GetAll is declared as well, so that a client proxy that loads the
// properties when it is created is also left waiting.
constexpr const char* SERVICE_XML =
    "<node>"
    "<interface name='org.freedesktop.Secret.Service'>"
    "<method name='OpenSession'><arg type='s' direction='in'/><arg type='v' direction='in'/>"
    "<arg type='v' direction='out'/><arg type='o' direction='out'/></method>"
    "<method name='SearchItems'><arg type='a{ss}' direction='in'/>"
    "<arg type='ao' direction='out'/><arg type='ao' direction='out'/></method>"
    "</interface>"
    "<interface name='org.freedesktop.DBus.Properties'>"
    "<method name='GetAll'><arg type='s' direction='in'/><arg type='a{sv}' direction='out'/>"
    "</method>"
    "</interface>"
    "</node>";

// Owns org.freedesktop.secrets on its own connection and thread and keeps every call
// waiting for ever.
class SilentSecretService {
public:
    // Sets up connection, objects and name on the calling thread and starts the loop thread last.
    // A failure on the way doesn't throw; it leaves owned_ false, which the test must check.
    SilentSecretService() {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        GError* error = nullptr;
        // Objects registered while this context is the thread's default get their calls delivered
        // in it, and so on the service's thread, not on the one running the test.
        g_main_context_push_thread_default(context_);
        // A private connection, not the shared one of the process: the code under test must reach
        // the service over the bus like any other client.
        connection_ = g_dbus_connection_new_for_address_sync(
            std::getenv("DBUS_SESSION_BUS_ADDRESS"),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection_) {
            node_ = g_dbus_node_info_new_for_xml(SERVICE_XML, &error);
            // The XML holds two interfaces, and both go on the same object path; without a parsed
            // node the loop does nothing.
            for (int i = 0; i < 2 && node_; ++i) {
                g_dbus_connection_register_object(connection_, "/org/freedesktop/secrets",
                                                  node_->interfaces[i], &VTABLE, nullptr, nullptr,
                                                  nullptr);
            }
            // The name is requested after the objects are registered, so that nobody can reach the
            // name and find no object behind it.
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.secrets", 4u /* do not queue */),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            if (reply) {
                guint32 answer = 0;
                g_variant_get(reply, "(u)", &answer);
                // With queueing refused, a name held by another program gives a different answer,
                // and owned_ stays false.
                owned_ = answer == 1;  // primary owner
                g_variant_unref(reply);
            }
        }
        if (error) g_error_free(error);
        // The push and pop of a default context must pair up on the same thread; the new thread
        // does its own pair.
        g_main_context_pop_thread_default(context_);
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~SilentSecretService() {
        // The callers gave up long ago; answer the calls now so nothing is left over.
        g_main_context_invoke(
            context_,
            [](gpointer self) -> gboolean {
                // Meant for the loop's thread, which owns the context while it runs; the
                // captureless lambda gets the object through the data pointer.
                auto* service = static_cast<SilentSecretService*>(self);
                for (GDBusMethodInvocation* call : service->waiting_) {
                    g_dbus_method_invocation_return_error_literal(call, G_IO_ERROR,
                                                                  G_IO_ERROR_CANCELLED, "closing");
                }
                service->waiting_.clear();
                // Makes g_main_loop_run return, which lets the join below finish.
                g_main_loop_quit(service->loop_);
                return G_SOURCE_REMOVE;
            },
            this);
        // The thread uses the loop and the context until it ends, so it must be joined before
        // either is released.
        thread_.join();
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        // The node description is released after the connection that was using its interfaces is
        // closed.
        if (node_) g_dbus_node_info_unref(node_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    // False after any failed setup step, for instance when the bus could not be reached or the
    // name was taken.
    [[nodiscard]] bool owned() const { return owned_; }

private:
    // Serves the methods of both interfaces alike: it returns without a reply, so the caller's
    // call stays pending until its own limit runs out.
    static void keep_waiting(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant*, GDBusMethodInvocation* invocation, gpointer) {
        g_object_ref(invocation);  // never answered, never freed: the caller waits
    }
    // The property getter and setter are null because the XML declares no properties.
    static constexpr GDBusInterfaceVTable VTABLE = {keep_waiting, nullptr, nullptr, {}};

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    bool owned_ = false;
    std::vector<GDBusMethodInvocation*> waiting_;  // only touched on the service's thread
    // Started at the end of the constructor, when the members that its loop uses have their
    // values.
    std::thread thread_;
};

// Long enough to reach the bus, short enough that the calls that run into it keep the test quick.
constexpr std::chrono::milliseconds SHORT_WAIT{300};

// Checks the limit first on the two functions directly, then through the account store, where it
// must turn into ordinary save and load errors.
TEST(SecretServiceSilent, sealing_and_opening_give_up_after_the_wait_limit) {
    if (!std::getenv("VG_TEST_SESSION_BUS")) GTEST_SKIP() << "needs its own session bus";
    SilentSecretService service;
    // Without the name the calls would fail for lack of a service, and the test would pass without
    // any waiting.
    ASSERT_TRUE(service.owned()) << "could not take org.freedesktop.secrets";

    EXPECT_FALSE(seal_for_user("tok", SHORT_WAIT));
    EXPECT_FALSE(unseal_for_user(std::string(40, 'x'), SHORT_WAIT));

    // Binds the short limit into both directions, since the store calls its sealer with the text
    // alone.
    Sealer waiting{[](std::string_view t) { return seal_for_user(t, SHORT_WAIT); },
                   [](std::string_view t) { return unseal_for_user(t, SHORT_WAIT); }};
    const AccountStore store = open_account_store(vg::testing::test_root() / "data", waiting);
    // Sealing gives up, so the save has to fail instead of writing the token unsealed.
    EXPECT_FALSE(save_account(store, Account{7, "Ada", "tok"}));
    // The failed save can't be relied on to have made the folder.
    std::filesystem::create_directories(store.path.parent_path());
    {
        // Written by hand because nothing can be sealed here; the fields are complete, so loading
        // gets as far as asking the service to unseal.
        std::FILE* file = std::fopen(store.path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(R"({"personId":7,"name":"Ada","protectedToken":"AAAA"})", file);
        std::fclose(file);
    }
    const AccountLoad loaded = load_account(store);
    // An unreadable sign-in gives no account and an error, which sets it apart from having no
    // stored sign-in.
    EXPECT_FALSE(loaded.account);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->rfind("account file unreadable: ", 0), 0u) << *loaded.error;
}

}  // namespace
}  // namespace vg_family
