// The secret store over libsecret. Calls are synchronous: each asks the Secret Service on
// the session bus and waits for its answer (libsecret runs its own loop for that).
#include <libsecret/secret.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "platform/pmsecret.h"

namespace {

const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "org.pmtessary.PMTessary.Server",
        SECRET_SCHEMA_NONE,
        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Is there a session bus to ask? Without one GLib would try to start a bus of its own
// (through X11), which must not happen behind the person's back.
bool HaveSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st;
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// No service on the bus, or none that can open its store: the caller keeps the password in memory.
bool MeansNoStore(const GError* error)
{
    if (error->domain == G_DBUS_ERROR)
        return error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
               error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
               error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED || error->code == G_DBUS_ERROR_NO_SERVER ||
               error->code == G_DBUS_ERROR_DISCONNECTED || error->code == G_DBUS_ERROR_FILE_NOT_FOUND;
    if (error->domain == G_IO_ERROR)
        return error->code == G_IO_ERROR_NOT_FOUND || error->code == G_IO_ERROR_CLOSED ||
               error->code == G_IO_ERROR_CONNECTION_REFUSED;
    // A locked store whose unlocking prompt was dismissed or cannot be shown.
    return error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED;
}

PmSecretResult Failure(GError* error, std::string* why)
{
    const PmSecretResult result = MeansNoStore(error) ? PM_SECRET_NO_STORE : PM_SECRET_FAILED;
    if (why)
        *why = error->message ? error->message : "the secret store failed";
    g_error_free(error);
    return result;
}

PmSecretResult NoStore(std::string* why)
{
    if (why)
        *why = "no session bus for a secret store";
    return PM_SECRET_NO_STORE;
}

}  // namespace

PmSecretResult PmSecretStore(const std::string& server, const std::string& user, const std::string& password,
                             std::string* why)
{
    if (!HaveSessionBus())
        return NoStore(why);
    GError* error = nullptr;
    const std::string label = "PM Tessary: " + user + " at " + server;
    const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
                                                   nullptr, &error, "server", server.c_str(), "user", user.c_str(), nullptr);
    if (error)
        return Failure(error, why);
    return ok ? PM_SECRET_OK : PM_SECRET_FAILED;
}

PmSecretResult PmSecretLookup(const std::string& server, const std::string& user, std::string* password, std::string* why)
{
    if (!HaveSessionBus())
        return NoStore(why);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "server", server.c_str(), "user", user.c_str(),
                                               nullptr);
    if (error)
        return Failure(error, why);
    if (!found)
        return PM_SECRET_NOT_FOUND;
    if (password)
        *password = found;
    secret_password_free(found);   // wiped before it is freed
    return PM_SECRET_OK;
}

PmSecretResult PmSecretForget(const std::string& server, const std::string& user, std::string* why)
{
    if (!HaveSessionBus())
        return NoStore(why);
    GError* error = nullptr;
    const gboolean removed =
        secret_password_clear_sync(Schema(), nullptr, &error, "server", server.c_str(), "user", user.c_str(), nullptr);
    if (error)
        return Failure(error, why);
    return removed ? PM_SECRET_OK : PM_SECRET_NOT_FOUND;
}
