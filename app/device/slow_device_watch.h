#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <memory>

#include "app/stores/key_value_store.h"

// The watch that would offer lite mode on a device that keeps freezing: `suggesting` turns true
// when the offer is due. Nothing in the program creates one yet, so the offer is never made
// and "lite_suggested" never written; the answer path is ready for when something does.
class SlowDeviceWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool suggesting READ suggesting NOTIFY suggestingChanged)
public:
    static constexpr const char* suggestedKey = "lite_suggested";

    explicit SlowDeviceWatch(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr);

    // The process-wide watch, or none.
    static SlowDeviceWatch* current();
    static void setCurrent(SlowDeviceWatch* watch);

    // The user answered the offer: the process-wide watch stops, stops suggesting, remembers
    // that the offer was made and is forgotten. Nothing happens without a watch.
    static QCoro::Task<void> answered();

    bool suggesting() const { return suggesting_; }
    QTimer& timer() { return timer_; }

signals:
    void suggestingChanged();

private:
    std::shared_ptr<KeyValueStore> store_;
    QTimer timer_;
    bool suggesting_ = false;
};
