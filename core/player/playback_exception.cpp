/*
 * Builds the playback error so that what() and message() carry the same first line.
 */
#include "playback_exception.h"

PlaybackException::PlaybackException(QString message, bool startTimeout)
    : std::runtime_error(firstLine(message).toStdString()), message_(firstLine(message)),
      startTimeout_(startTimeout)
{
}

QString PlaybackException::firstLine(const QString& text)
{
    const qsizetype end = text.indexOf(u'\n');
    QString line = end < 0 ? text : text.left(end);
    // A CRLF break would otherwise leave its carriage return behind.
    if (line.endsWith(u'\r')) line.chop(1);
    return line;
}
