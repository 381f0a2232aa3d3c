#pragma once

#include <QString>

#include <stdexcept>

// The one failure engines throw for an opening or playback that did not work. The message is a
// single line the user may see once redacted. A start time-out says so itself, so it is told
// apart without reading the message.
class PlaybackException : public std::runtime_error {
public:
    explicit PlaybackException(QString message, bool startTimeout = false);

    const QString& message() const { return message_; }
    bool isStartTimeout() const { return startTimeout_; }

    // The text up to its first line break.
    static QString firstLine(const QString& text);

private:
    QString message_;
    bool startTimeout_;
};
