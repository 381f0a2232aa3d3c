#include "secret_service_key_store.h"

// GLib's headers use "signals" as a field name; Qt defines it as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QString>

#include <memory>

#include <openssl/crypto.h>

#include "core/util/io_error.h"

namespace {
constexpr const char* secretServiceName = "org.freedesktop.secrets";
constexpr int busTimeoutMs = 5000;

const SecretSchema* keySchema()
{
    static const SecretSchema schema = {
        "tv.vexilo.SecureStoreKey",
        SECRET_SCHEMA_NONE,
        {{"store", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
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

constexpr const char* storeAttribute = "secrets.bin";

QString takeError(GError* error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("error desconocido");
    if (error) g_error_free(error);
    return text;
}

// Every failure of the service itself (no answer in time, a cancelled unlock prompt, a locked
// collection) may pass: the key it holds is out of reach now, not gone.
KeyUnavailableError serviceError(GError* error)
{
    return KeyUnavailableError(
        QStringLiteral("El servicio de secretos no respondió: %1").arg(takeError(error)));
}

// The bus's answer to one of its own methods; a bus that does not answer in time fails.
bool busCallAnswers(GDBusConnection* bus, const char* method, GVariant* arguments, const GVariantType* type,
                    bool (*check)(GVariant*))
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, arguments, type,
                                                  G_DBUS_CALL_FLAGS_NONE, busTimeoutMs, nullptr, &error);
    if (!reply) throw serviceError(error);
    const bool answer = check(reply);
    g_variant_unref(reply);
    return answer;
}

// A refusal of the service (as opposed to no answer or a cancelled prompt): storing elsewhere
// cannot hide a key it holds.
bool refused(const GError* error)
{
    if (!error) return false;
    if (error->domain == G_IO_ERROR)
        return error->code != G_IO_ERROR_TIMED_OUT && error->code != G_IO_ERROR_CANCELLED;
    if (error->domain == G_DBUS_ERROR)
        return error->code != G_DBUS_ERROR_NO_REPLY && error->code != G_DBUS_ERROR_TIMEOUT &&
               error->code != G_DBUS_ERROR_TIMED_OUT && error->code != G_DBUS_ERROR_SERVICE_UNKNOWN &&
               error->code != G_DBUS_ERROR_NAME_HAS_NO_OWNER && error->code != G_DBUS_ERROR_DISCONNECTED;
    return true;
}

// All items of the key, locked ones included; each unlocked and loaded when asked to.
GList* searchItems(SecretSearchFlags flags)
{
    GError* error = nullptr;
    GList* items = secret_password_search_sync(keySchema(), SecretSearchFlags(SECRET_SEARCH_ALL | flags),
                                               nullptr, &error, "store", storeAttribute, nullptr);
    if (error) {
        g_list_free_full(items, g_object_unref);
        throw serviceError(error);
    }
    return items;
}
} // namespace

bool SecretServiceKeyStore::available()
{
    // Only a yes is kept: a service that is missing now may be started later in the session,
    // and one that was slow to answer must be asked again before a key file replaces it.
    if (available_) return true;
    GError* error = nullptr;
    std::unique_ptr<GDBusConnection, void (*)(GDBusConnection*)> connection(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error), [](GDBusConnection* c) { g_object_unref(c); });
    if (!connection) {
        g_clear_error(&error);
        return false;
    }
    GDBusConnection* bus = connection.get();
    const bool running = busCallAnswers(bus, "NameHasOwner", g_variant_new("(s)", secretServiceName),
                                        G_VARIANT_TYPE("(b)"), [](GVariant* reply) {
                                            gboolean owned = FALSE;
                                            g_variant_get(reply, "(b)", &owned);
                                            return owned == TRUE;
                                        });
    const bool startable =
        running ||
        busCallAnswers(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), [](GVariant* reply) {
            GVariantIter* names = nullptr;
            const gchar* name = nullptr;
            bool found = false;
            g_variant_get(reply, "(as)", &names);
            while (!found && g_variant_iter_next(names, "&s", &name))
                found = g_strcmp0(name, secretServiceName) == 0;
            g_variant_iter_free(names);
            return found;
        });
    available_.store(startable);
    return startable;
}

std::optional<QByteArray> SecretServiceKeyStore::load()
{
    GList* items = searchItems(SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS));
    if (!items) return std::nullopt;
    GError* error = nullptr;
    SecretValue* value =
        secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(items->data), nullptr, &error);
    g_list_free_full(items, g_object_unref);
    if (error) {
        if (value) secret_value_unref(value);
        throw serviceError(error);
    }
    if (!value) throw KeyUnavailableError(QStringLiteral("La clave del servicio de secretos está bloqueada"));
    gsize length = 0;
    const gchar* text = secret_value_get(value, &length);
    QByteArray encoded(text, qsizetype(length));
    secret_value_unref(value);
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    OPENSSL_cleanse(encoded.data(), size_t(encoded.size()));
    if (!decoded) throw IoError(QStringLiteral("La clave del servicio de secretos está dañada"));
    return *decoded;
}

void SecretServiceKeyStore::store(const QByteArray& key)
{
    GList* existing = searchItems(SECRET_SEARCH_NONE);
    if (existing) {
        g_list_free_full(existing, g_object_unref);
        throw IoError(QStringLiteral("El servicio de secretos ya guarda una clave"));
    }
    QByteArray encoded = key.toBase64();
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        keySchema(), SECRET_COLLECTION_DEFAULT, "Vexilon: clave del almacén seguro", encoded.constData(),
        nullptr, &error, "store", storeAttribute, nullptr);
    OPENSSL_cleanse(encoded.data(), size_t(encoded.size()));
    if (!stored) {
        if (refused(error))
            throw IoError(
                QStringLiteral("El servicio de secretos no guardó la clave: %1").arg(takeError(error)));
        throw serviceError(error);
    }
}
