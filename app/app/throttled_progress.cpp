/*
 * Limits how often load progress reaches the screens: setValue() checks each value against the
 * stopwatch and the last published one, and emits changed() only when an accepted value differs.
 */
#include "throttled_progress.h"

#include <QElapsedTimer>

#include <memory>

ThrottledProgress::ThrottledProgress(Stopwatch stopwatch, QObject* parent)
    : QObject(parent), m_stopwatch(std::move(stopwatch))
{
    if (!m_stopwatch) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_stopwatch = [timer] { return timer->elapsed(); };
    }
}

void ThrottledProgress::setValue(std::optional<PlaylistLoadProgress> value)
{
    const qint64 reading = m_stopwatch();
    // The null tests come first so that the stages can be compared. Within one stage, after a
    // publication at 1000 ms, a value at 1399 is dropped and one at 1400 passes.
    const bool publish = !value || !m_value || value->stage != m_value->stage || !m_lastPublished ||
                         reading - *m_lastPublished >= minimumIntervalMs;
    if (!publish) return;
    // An accepted value restarts the interval even when it equals the present one and no signal
    // follows.
    m_lastPublished = reading;
    if (value == m_value) return;
    m_value = std::move(value);
    emit changed();
}

QString ThrottledProgress::stageName() const
{
    return m_value ? playlistLoadStageName(m_value->stage) : QString();
}

QString playlistLoadStageName(PlaylistLoadStage stage)
{
    switch (stage) {
    case PlaylistLoadStage::connecting:
        return QStringLiteral("connecting");
    case PlaylistLoadStage::downloading:
        return QStringLiteral("downloading");
    case PlaylistLoadStage::processing:
        return QStringLiteral("processing");
    case PlaylistLoadStage::slow:
        return QStringLiteral("slow");
    }
    return {};
}
