#pragma once

#include <functional>
#include <map>

// Fired once to cancel a running load; whoever waits subscribes to hear it. UI thread only.
class CancellationSignal {
public:
    bool isFired() const { return m_fired; }

    void fire()
    {
        if (m_fired) return;
        m_fired = true;
        const auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners)
            listener();
    }

    // Keeps a listener for the life of the subscription.
    class Subscription {
    public:
        Subscription(CancellationSignal& signal, std::function<void()> listener) : m_signal(signal)
        {
            m_id = ++signal.m_lastId;
            signal.m_listeners.emplace(m_id, std::move(listener));
        }
        ~Subscription() { m_signal.m_listeners.erase(m_id); }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        CancellationSignal& m_signal;
        int m_id = 0;
    };

private:
    bool m_fired = false;
    int m_lastId = 0;
    std::map<int, std::function<void()>> m_listeners;
};
