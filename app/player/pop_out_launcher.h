#pragma once

#include "core/models/channel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>

// Moves a playing entry into a window of its own and tells which stream URLs such windows
// are playing, so the home screen can mark those entries.
class PopOutLauncher : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList detachedUrls READ detachedUrlList NOTIFY detachedUrlsChanged)

public:
    using QObject::QObject;

    // Completes once the window's process runs and is tracked (not when it closes); fails when
    // the request cannot be written or the process cannot be started.
    virtual QCoro::Task<void> open(ChannelPtr item, std::chrono::microseconds start) = 0;
    // Stops tracking and publishing; windows that are open keep running.
    virtual void dispose() = 0;

    // The stream URLs of the windows believed open.
    const QSet<QString>& detachedUrls() const { return detachedUrls_; }
    QStringList detachedUrlList() const;

signals:
    // Only when the set's content changes.
    void detachedUrlsChanged();

protected:
    void publish(QSet<QString> urls);

private:
    QSet<QString> detachedUrls_;
};
