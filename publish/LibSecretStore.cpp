/*
 * Keeps FTP passwords in the desktop's Secret Service, converting between the program's code page
 * and UTF-8 on the way in and out. Lookup, Save and Remove first pass through IsAvailable, which
 * probes the bus over a private connection and then changes a setting on GLib's shared one before
 * libsecret is used. Each libsecret call runs under a Deadline, whose thread cancels it when the
 * time is up, and FromError turns that cancellation into Unavailable.
 */
#include "publish/LibSecretStore.h"

#include "base/CodePage.h"
#include "platform/FileSystem.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr const char* ServiceName = "org.freedesktop.secrets";

// The attributes form the key of a stored password. Lookup, Save and Remove pass the same three as
// name and value pairs ending in nullptr, and libsecret reads each value by the type given here,
// so a change must be made in all of them together.
const SecretSchema& FtpSchema() {
    static const SecretSchema schema = {"org.zimra.FtpPassword",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
                                            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return schema;
}

// The result is a temporary, so its c_str() is valid only until the end of the full expression.
// That is enough for the synchronous calls below, which finish within it.
std::string Utf8(const LString& text) {
    return CodePage::Current().ToUtf8(text.View());
}

// A GCancellable that a helper thread cancels when the time is up.
class Deadline {
public:
    explicit Deadline(int milliseconds) : FCancellable(g_cancellable_new()) {
        // Started in the body, when all the members the thread uses are initialized. The predicate
        // makes wait_for ignore spurious wake-ups and return false only if the time ran out with
        // FFinished still unset.
        FThread = std::thread([this, milliseconds] {
            std::unique_lock<std::mutex> lock(FMutex);
            if (!FDone.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return FFinished; }))
                g_cancellable_cancel(FCancellable);
        });
    }
    ~Deadline() {
        {
            // Setting the flag under the mutex keeps the change from falling between the helper's
            // check and its wait. Otherwise the notification could be lost and join would last
            // until the time-out.
            std::lock_guard<std::mutex> lock(FMutex);
            FFinished = true;
        }
        FDone.notify_all();
        // The helper may still be cancelling, so the cancellable is released only after it has
        // ended.
        FThread.join();
        g_object_unref(FCancellable);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* Cancellable() const { return FCancellable; }

private:
    GCancellable* FCancellable;
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    std::thread FThread;
};

// Owns the error a GLib call may return, so that early returns free it too. GLib expects the
// pointer to be null before the call.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error)
            g_error_free(error);
    }
};

// The session bus address libsecret would use, or empty when there is none.
// Never lets GLib start a bus ("autolaunch").
std::string SessionBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return std::string();
    // With XDG_RUNTIME_DIR set to /run/user/1000 the result is "unix:path=/run/user/1000/bus",
    // given only if that socket exists.
    const std::string socket = std::string(runtime) + "/bus";
    if (!platform::Exists(platform::FromNativePath(socket)))
        return std::string();
    return "unix:path=" + socket;
}

// Asks the bus itself a yes or no question about ServiceName. A failed, cancelled or timed-out
// call counts as no.
bool CallBool(GDBusConnection* bus, const char* method, int timeoutMs, GCancellable* cancel) {
    ErrorHolder error;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        g_variant_new("(s)", ServiceName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, timeoutMs,
        cancel, &error.error);
    if (!reply)
        return false;
    gboolean value = FALSE;
    g_variant_get(reply, "(b)", &value);
    g_variant_unref(reply);
    return value;
}

// Finds a Secret Service that is not running but that the bus could start on demand.
bool IsActivatable(GDBusConnection* bus, int timeoutMs, GCancellable* cancel) {
    ErrorHolder error;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, timeoutMs,
        cancel, &error.error);
    if (!reply)
        return false;
    bool found = false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* name = nullptr;
    // "&s" lends a pointer into the reply instead of copying the name, so the reply must outlive
    // this loop.
    while (g_variant_iter_next(names, "&s", &name))
        if (std::strcmp(name, ServiceName) == 0)
            found = true;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

// An expired Deadline arrives as G_IO_ERROR_CANCELLED and is treated like a missing service. Other
// errors, or none at all, give Failed.
SecretStore::Result FromError(const GError* error) {
    if (error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                  g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)))
        return SecretStore::Result::Unavailable;
    return SecretStore::Result::Failed;
}

} // namespace

bool LibSecretStore::IsAvailable() {
    // The answer, including a negative one, is kept for the life of this object, so a service that
    // appears later is not noticed. The shared connection is touched only after the probe has
    // succeeded.
    if (!FAvailable)
        FAvailable = Probe() && KeepProcessWhenBusCloses();
    return *FAvailable;
}

// libsecret works on GLib's shared session bus connection, which by default
// ends the process with SIGTERM when the bus goes away; an editor with
// unsaved documents must not be ended that way.
bool LibSecretStore::KeepProcessWhenBusCloses() {
    Deadline deadline(FProbeMs);
    ErrorHolder error;
    // This returns the process-wide connection, not a private one, which is why the setting is
    // made through it. The unref below gives back only this call's reference.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.Cancellable(), &error.error);
    if (!bus)
        return false;
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    return true;
}

bool LibSecretStore::Probe() {
    const std::string address = SessionBusAddress();
    if (address.empty())
        return false;
    // One deadline spans the connection and both questions, so their waiting times do not add up.
    Deadline deadline(FProbeMs);
    ErrorHolder error;
    // The flags make GLib authenticate as a client and register with the bus, which a message bus
    // requires before it handles other calls.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, deadline.Cancellable(), &error.error);
    if (!bus)
        return false;
    // A running service settles the matter, and the list of startable names is fetched only when
    // there is none.
    const bool found = CallBool(bus, "NameHasOwner", FProbeMs, deadline.Cancellable()) ||
                       IsActivatable(bus, FProbeMs, deadline.Cancellable());
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return found;
}

SecretStore::Result LibSecretStore::Lookup(const SecretKey& key, SecretText& password) {
    if (!IsAvailable())
        return Result::Unavailable;
    Deadline deadline(FOperationMs);
    ErrorHolder error;
    gchar* found = secret_password_lookup_sync(&FtpSchema(), deadline.Cancellable(), &error.error,
                                               "server", Utf8(key.Server).c_str(), "port", key.Port,
                                               "user", Utf8(key.User).c_str(), nullptr);
    // A null result without an error means that no item matched. The caller's password is assigned
    // only on success.
    if (!found)
        return error.error ? FromError(error.error) : Result::NotFound;
    std::string bytes = CodePage::Current().FromUtf8(found);
    secret_password_free(found); // wipes
    password = SecretText(bytes);
    // The plain copy is wiped once the SecretText is built. Unlike memset, explicit_bzero is not
    // optimized away for a buffer about to be destroyed.
    explicit_bzero(bytes.data(), bytes.size());
    return Result::Ok;
}

SecretStore::Result LibSecretStore::Save(const SecretKey& key, const LString& label,
                                         const SecretText& password) {
    if (!IsAvailable())
        return Result::Unavailable;
    std::string utf8 = CodePage::Current().ToUtf8(password.Bytes());
    Deadline deadline(FOperationMs);
    ErrorHolder error;
    // An item with the same server, port and user is updated rather than duplicated. The label is
    // only for display and takes no part in the lookup.
    const gboolean stored = secret_password_store_sync(
        &FtpSchema(), SECRET_COLLECTION_DEFAULT, Utf8(label).c_str(), utf8.c_str(),
        deadline.Cancellable(), &error.error, "server", Utf8(key.Server).c_str(), "port", key.Port,
        "user", Utf8(key.User).c_str(), nullptr);
    // Wiped before the result is examined, so a failed save clears the copy as well.
    explicit_bzero(utf8.data(), utf8.size());
    return stored ? Result::Ok : FromError(error.error);
}

SecretStore::Result LibSecretStore::Remove(const SecretKey& key) {
    if (!IsAvailable())
        return Result::Unavailable;
    Deadline deadline(FOperationMs);
    ErrorHolder error;
    const gboolean removed = secret_password_clear_sync(
        &FtpSchema(), deadline.Cancellable(), &error.error, "server", Utf8(key.Server).c_str(),
        "port", key.Port, "user", Utf8(key.User).c_str(), nullptr);
    // The clear call returns FALSE both for an error and for no match, so the error has to be
    // checked first.
    if (error.error)
        return FromError(error.error);
    return removed ? Result::Ok : Result::NotFound;
}
