#include "app/platform/device_capabilities.h"

#include <QThread>

// GLib's headers use "signals" as a field name; Qt defines it as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// g_settings_new aborts the process for a schema that is not installed, so look it up first.
bool gnomeAnimationsDisabled()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return false;
    bool disabled = false;
    if (g_settings_schema_has_key(schema, "enable-animations")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        disabled = !g_settings_get_boolean(settings, "enable-animations");
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return disabled;
}

class SystemDeviceCapabilities final : public DeviceCapabilities {
public:
    int processorCount() const override { return QThread::idealThreadCount(); }
    bool animationsDisabled() const override { return gnomeAnimationsDisabled(); }
};

} // namespace

const DeviceCapabilities& systemDeviceCapabilities()
{
    static const SystemDeviceCapabilities capabilities;
    return capabilities;
}
