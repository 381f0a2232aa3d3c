#pragma once

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include "app/screens/home/channel_panel/channel_panel_model.h"

// A channel panel over made-up channels for the developer gallery page: a few whose names
// announce events (live, later today, tomorrow, ended), plain numbered ones, one selected and
// one playing in another window, at a fixed evening time.
class ChannelPanelSample : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChannelPanelModel* model READ model CONSTANT)
    // A full timetable for every channel instead of the events in the names, with reminders and,
    // when VEXILO_SAMPLE_LOGOS holds a base address, logos "logo1.png"… under it.
    Q_PROPERTY(bool timetable READ timetable WRITE setTimetable)

public:
    explicit ChannelPanelSample(QObject* parent = nullptr);

    ChannelPanelModel* model() const { return model_; }
    bool timetable() const { return timetable_; }
    void setTimetable(bool timetable);

private:
    QList<ChannelPtr> makeChannels(const QString& logoBase) const;

    bool timetable_ = false;
    QSet<QString> reminders_; // stream URL and programme start
    QDateTime now_;
    QSet<QString> favorites_;
    ChannelPanelModel* model_ = nullptr;
};
