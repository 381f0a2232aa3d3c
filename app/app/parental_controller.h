#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/stores/key_value_store.h"

class Channel;

// Parental control over the store ("parental_pin", "parental_throttle"). Until the PIN and its
// dialogs exist there is no PIN: nothing is locked and asking for the PIN answers yes at once.
// `locked`, `hasPin` and `lock` are virtual so that tests can lock.
class ParentalController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program entry")
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed)

public:
    // Shows the PIN dialog with a message; true only for a correct PIN.
    using PinPrompt = std::function<QCoro::Task<bool>(QString message)>;

    explicit ParentalController(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr)
        : QObject(parent), store_(std::move(store))
    {
    }

    KeyValueStore& store() const { return *store_; }

    // A PIN is set and no temporary unlock runs.
    virtual bool locked() const { return false; }
    // The screens show their lock buttons only then.
    virtual bool hasPin() const { return false; }
    // Ends a running unlock; nothing without a PIN.
    virtual void lock() {}

    // The lock is on and the entry's group reads as adult.
    bool restrictsChannel(const Channel& entry) const;
    // The lock is on and the label reads as adult.
    bool restrictsLabel(const std::optional<QString>& label) const;

    // True at once when not locked; otherwise the PIN dialog answers (no dialog: no).
    QCoro::Task<bool> askForPin(QString message);
    void setPinPrompt(PinPrompt prompt) { pinPrompt_ = std::move(prompt); }

signals:
    void changed();

private:
    std::shared_ptr<KeyValueStore> store_;
    PinPrompt pinPrompt_;
};
