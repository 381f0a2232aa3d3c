#pragma once

#include <QByteArray>

#include <cstring>
#include <functional>
#include <sys/types.h>

// A benchmark's server in a child process, so that its copy of the data counts neither in the
// benchmark's memory nor on its threads. Made in main() before the benchmark's own application
// object: the child makes one of its own, calls `serve`, which builds the server and then calls
// `ready` with what the parent needs to know (a port, sizes); `ready` hands that over and serves
// until the child is stopped.
class ServerChild {
public:
    using Ready = std::function<void(const void* info, size_t size)>;

    ServerChild(int argc, char** argv, const std::function<void(const Ready& ready)>& serve);
    ~ServerChild() { stop(); }
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    // The child runs and said it is ready.
    bool started() const { return m_started; }
    // What the child handed to `ready`, as the type it was.
    template <typename Info> Info info() const
    {
        Info value{};
        if (size_t(m_info.size()) == sizeof value) std::memcpy(&value, m_info.constData(), sizeof value);
        return value;
    }
    void stop();

private:
    pid_t m_child = -1;
    bool m_started = false;
    QByteArray m_info;
};
