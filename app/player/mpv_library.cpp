// libmpv is opened the first time a player is made, not when the program starts: it brings
// about two hundred shared libraries (the decoders, audio and video outputs, scripting) whose
// loading and relocation took a large part of every start, though most starts play nothing for
// a while. The engines keep calling the client and render API by their own names; these
// definitions pass each call to the library, opened once.
#include <mpv/client.h>
#include <mpv/render.h>

#include <QString>

#include <dlfcn.h>

#include "core/util/console_log.h"

namespace {

// The library of the client API major version the program was built against: a library of
// another major version has another ABI.
constexpr unsigned long mpvBuiltMajor = MPV_CLIENT_API_VERSION >> 16;

void* openMpvLibrary()
{
    const QByteArray name = "libmpv.so." + QByteArray::number(qulonglong(mpvBuiltMajor));
    void* handle = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        consoleLine(QStringLiteral("No se pudo abrir el motor de reproducción: ") + QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    using VersionFunction = unsigned long (*)();
    const auto version = reinterpret_cast<VersionFunction>(dlsym(handle, "mpv_client_api_version"));
    if (!version || version() >> 16 != mpvBuiltMajor) {
        consoleLine(QStringLiteral("El motor de reproducción instalado no es compatible: ") + QString::fromLatin1(name));
        return nullptr; // kept open: its constructors have run, and closing it gains nothing
    }
    return handle;
}

// Null when the library cannot be opened; then every player fails to start, as a missing
// library would have failed the whole program before.
void* mpvLibrary()
{
    static void* const handle = openMpvLibrary();
    return handle;
}

template <typename Function>
Function* mpvFunction(const char* name)
{
    void* handle = mpvLibrary();
    return handle ? reinterpret_cast<Function*>(dlsym(handle, name)) : nullptr;
}

// Each function is looked up once, on its first call (thread-safe: render calls come from the
// render thread).
#define VEXILO_MPV_FUNCTION(name) \
    static decltype(::name)* const function = mpvFunction<decltype(::name)>(#name)

} // namespace

extern "C" {

unsigned long mpv_client_api_version(void)
{
    VEXILO_MPV_FUNCTION(mpv_client_api_version);
    return function ? function() : 0;
}

const char* mpv_error_string(int error)
{
    VEXILO_MPV_FUNCTION(mpv_error_string);
    return function ? function(error) : "libmpv unavailable";
}

mpv_handle* mpv_create(void)
{
    VEXILO_MPV_FUNCTION(mpv_create);
    return function ? function() : nullptr;
}

int mpv_initialize(mpv_handle* ctx)
{
    VEXILO_MPV_FUNCTION(mpv_initialize);
    return function ? function(ctx) : MPV_ERROR_UNINITIALIZED;
}

void mpv_terminate_destroy(mpv_handle* ctx)
{
    VEXILO_MPV_FUNCTION(mpv_terminate_destroy);
    if (function) function(ctx);
}

void mpv_free_node_contents(mpv_node* node)
{
    VEXILO_MPV_FUNCTION(mpv_free_node_contents);
    if (function) function(node);
}

int mpv_set_option_string(mpv_handle* ctx, const char* name, const char* data)
{
    VEXILO_MPV_FUNCTION(mpv_set_option_string);
    return function ? function(ctx, name, data) : MPV_ERROR_UNINITIALIZED;
}

int mpv_command_async(mpv_handle* ctx, uint64_t reply_userdata, const char** args)
{
    VEXILO_MPV_FUNCTION(mpv_command_async);
    return function ? function(ctx, reply_userdata, args) : MPV_ERROR_UNINITIALIZED;
}

int mpv_set_property_string(mpv_handle* ctx, const char* name, const char* data)
{
    VEXILO_MPV_FUNCTION(mpv_set_property_string);
    return function ? function(ctx, name, data) : MPV_ERROR_UNINITIALIZED;
}

int mpv_set_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format,
                           void* data)
{
    VEXILO_MPV_FUNCTION(mpv_set_property_async);
    return function ? function(ctx, reply_userdata, name, format, data) : MPV_ERROR_UNINITIALIZED;
}

int mpv_get_property(mpv_handle* ctx, const char* name, mpv_format format, void* data)
{
    VEXILO_MPV_FUNCTION(mpv_get_property);
    return function ? function(ctx, name, format, data) : MPV_ERROR_UNINITIALIZED;
}

int mpv_get_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format)
{
    VEXILO_MPV_FUNCTION(mpv_get_property_async);
    return function ? function(ctx, reply_userdata, name, format) : MPV_ERROR_UNINITIALIZED;
}

int mpv_observe_property(mpv_handle* mpv, uint64_t reply_userdata, const char* name, mpv_format format)
{
    VEXILO_MPV_FUNCTION(mpv_observe_property);
    return function ? function(mpv, reply_userdata, name, format) : MPV_ERROR_UNINITIALIZED;
}

int mpv_request_log_messages(mpv_handle* ctx, const char* min_level)
{
    VEXILO_MPV_FUNCTION(mpv_request_log_messages);
    return function ? function(ctx, min_level) : MPV_ERROR_UNINITIALIZED;
}

mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout)
{
    VEXILO_MPV_FUNCTION(mpv_wait_event);
    if (function) return function(ctx, timeout);
    static mpv_event none{};
    return &none;
}

void mpv_set_wakeup_callback(mpv_handle* ctx, void (*cb)(void* d), void* d)
{
    VEXILO_MPV_FUNCTION(mpv_set_wakeup_callback);
    if (function) function(ctx, cb, d);
}

int mpv_hook_add(mpv_handle* ctx, uint64_t reply_userdata, const char* name, int priority)
{
    VEXILO_MPV_FUNCTION(mpv_hook_add);
    return function ? function(ctx, reply_userdata, name, priority) : MPV_ERROR_UNINITIALIZED;
}

int mpv_hook_continue(mpv_handle* ctx, uint64_t id)
{
    VEXILO_MPV_FUNCTION(mpv_hook_continue);
    return function ? function(ctx, id) : MPV_ERROR_UNINITIALIZED;
}

int mpv_render_context_create(mpv_render_context** res, mpv_handle* mpv, mpv_render_param* params)
{
    VEXILO_MPV_FUNCTION(mpv_render_context_create);
    return function ? function(res, mpv, params) : MPV_ERROR_UNINITIALIZED;
}

void mpv_render_context_set_update_callback(mpv_render_context* ctx, mpv_render_update_fn callback,
                                            void* callback_ctx)
{
    VEXILO_MPV_FUNCTION(mpv_render_context_set_update_callback);
    if (function) function(ctx, callback, callback_ctx);
}

int mpv_render_context_render(mpv_render_context* ctx, mpv_render_param* params)
{
    VEXILO_MPV_FUNCTION(mpv_render_context_render);
    return function ? function(ctx, params) : MPV_ERROR_UNINITIALIZED;
}

uint64_t mpv_render_context_update(mpv_render_context* ctx)
{
    VEXILO_MPV_FUNCTION(mpv_render_context_update);
    return function ? function(ctx) : 0;
}

void mpv_render_context_free(mpv_render_context* ctx)
{
    VEXILO_MPV_FUNCTION(mpv_render_context_free);
    if (function) function(ctx);
}

} // extern "C"

#undef VEXILO_MPV_FUNCTION
