#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "app/loading/playlist_load_progress.h"

// The progress of the running playlist download as the screens see it. A new value reaches
// them only on a stage change, at the start and end of a load, or when more than 399 ms have
// passed since the last one: the bar moves about two and a half times a second, and no
// screen rebinds on every chunk.
class ThrottledProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application controller")
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(int stage READ stageValue NOTIFY changed)
    Q_PROPERTY(QString stageName READ stageName NOTIFY changed)
    // Counts as doubles: QML has no typed 64-bit integer (exact up to 2^53).
    Q_PROPERTY(double entries READ entries NOTIFY changed)
    Q_PROPERTY(double bytes READ bytes NOTIFY changed)
    Q_PROPERTY(double totalBytes READ totalBytes NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)

public:
    // Milliseconds on a monotonic clock; the default one starts with the object.
    using Stopwatch = std::function<qint64()>;

    static constexpr qint64 minimumIntervalMs = 400;

    explicit ThrottledProgress(Stopwatch stopwatch = {}, QObject* parent = nullptr);

    const std::optional<PlaylistLoadProgress>& value() const { return m_value; }
    // Publishes the value or drops it (see the class comment).
    void setValue(std::optional<PlaylistLoadProgress> value);

    bool active() const { return m_value.has_value(); }
    int stageValue() const { return m_value ? int(m_value->stage) : 0; }
    QString stageName() const;
    qint64 entries() const { return m_value ? m_value->entries : 0; }
    qint64 bytes() const { return m_value ? m_value->bytes : 0; }
    // -1 when the length is not known.
    qint64 totalBytes() const { return m_value && m_value->totalBytes ? *m_value->totalBytes : -1; }
    double fraction() const { return m_value ? m_value->fraction : 0; }

signals:
    void changed();

private:
    Stopwatch m_stopwatch;
    std::optional<PlaylistLoadProgress> m_value;
    std::optional<qint64> m_lastPublished;
};

// "connecting", "downloading", "processing", "slow".
QString playlistLoadStageName(PlaylistLoadStage stage);
