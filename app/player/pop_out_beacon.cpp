/*
 * Keeps a presence file fresh from a repeating timer, each write carrying the URL and the current
 * UTC time.
 */
#include "app/player/pop_out_beacon.h"

#include <QDateTime>
#include <QFile>

#include "app/player/pop_out_presence.h"

PopOutBeacon::PopOutBeacon(QString file, QString url, QObject* parent)
    : QObject(parent), file_(std::move(file)), url_(std::move(url))
{
    timer_.setInterval(period);
    connect(&timer_, &QTimer::timeout, this, &PopOutBeacon::write);
}

PopOutBeacon::~PopOutBeacon()
{
    stop();
}

void PopOutBeacon::start()
{
    // The timer first fires after a full period, so the first write is made here.
    write();
    if (!timer_.isActive()) timer_.start();
}

void PopOutBeacon::stop()
{
    timer_.stop();
    if (QFile::exists(file_)) QFile::remove(file_);
}

void PopOutBeacon::write()
{
    PopOutPresence::write(file_, url_, QDateTime::currentDateTimeUtc());
}
