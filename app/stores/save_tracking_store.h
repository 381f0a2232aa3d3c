#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/stores/key_value_store.h"

// Passes every operation to the store it wraps and counts the writes that have not completed,
// so that closing the program can wait for them: a setting changed just before the window
// closes is still written. Also notes the first write that failed, so the user can be told
// once that the data folder cannot be written.
class SaveTrackingStore final : public KeyValueStore {
public:
    explicit SaveTrackingStore(std::shared_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {}

    std::optional<QString> getString(const QString& key) const override { return inner_->getString(key); }
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    bool valueKnown(const QString& key) const override { return inner_->valueKnown(key); }
    QCoro::Task<bool> readAgain() override { return inner_->readAgain(); }

    int pending() const { return *pending_; }
    // A write or removal has failed since the store opened.
    bool writeFailed() const { return failures_->failed; }
    // Called once, on the first failure (at once when one has already happened).
    void onFirstFailure(std::function<void()> observer);
    // Runs the event loop until no write is pending or the limit has passed; true when none is.
    bool waitForSaves(std::chrono::milliseconds limit) const;

    KeyValueStore& inner() const { return *inner_; }

private:
    std::shared_ptr<KeyValueStore> inner_;
    // Shared with the running writes, which may outlive the store.
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
    struct Failures {
        bool failed = false;
        std::function<void()> observer;
        void note();
    };
    std::shared_ptr<Failures> failures_ = std::make_shared<Failures>();
};
