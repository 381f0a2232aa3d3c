/*
 * Fills a ChannelPanelModel with twelve made-up channels and answers its service calls from two
 * in-memory sets, favorites_ and reminders_, and from a clock frozen in now_. The constructor
 * shows a guide derived from the channels' names; setTimetable(true) rebuilds the channels and
 * replaces that guide with generated programmes. Both paths set guide, detached URLs, channels and
 * selection in the same order. Favourites and reminders are keyed by stream URL, so they still
 * match once the channel objects have been replaced.
 */
#include "app/dev/channel_panel_sample.h"

#include "core/epg/channel_schedules.h"

// Fixing the clock at 19:10 today keeps 18:30 in the first name behind and 21:00 in the second
// ahead, whatever the hour of the run.
ChannelPanelSample::ChannelPanelSample(QObject* parent)
    : QObject(parent), now_(QDateTime(QDate::currentDate(), QTime(19, 10)))
{
    ChannelPanelServices services;
    services.now = [this] { return now_; };
    services.isFavorite = [this](const Channel& channel) { return favorites_.contains(channel.url()); };
    services.toggleFavorite = [this](const ChannelPtr& channel) {
        // remove() returns false when the URL was not in the set, and then it is inserted: one
        // call flips the state.
        if (!favorites_.remove(channel->url())) favorites_.insert(channel->url());
    };
    services.select = [this](const ChannelPtr& channel) { model_->setSelected(channel); };
    services.hasReminder = [this](const Channel& channel, const Programme& programme) {
        // setTimetable() builds the same string, URL then start in milliseconds; the two must stay
        // alike or the reminders stop matching.
        return reminders_.contains(channel.url() + QString::number(programme.start.millis()));
    };
    model_ = new ChannelPanelModel(std::move(services), this);

    const QList<ChannelPtr> channels = makeChannels({});
    favorites_.insert(channels[1]->url());
    favorites_.insert(channels[5]->url());

    const EpgTime now = EpgTime::fromDateTime(now_);
    const EpgGuidePtr guide = guideFromChannelSchedules(channels, EpgTime::fromDateTime(now_.addDays(-1)),
                                                        now, EpgTime::fromDateTime(now_.addDays(2)));
    model_->setGuide({guide, EpgPhase::ready, true, false});
    model_->setDetachedUrls({channels[6]->url()});
    model_->setChannels(channels);
    model_->setSelected(channels[4]);
}

QList<ChannelPtr> ChannelPanelSample::makeChannels(const QString& logoBase) const
{
    const char* const names[] = {
        "18:30 Final de copa: Norte – Sur",
        "21:00 Concierto de año nuevo",
        "00:30 Maratón nocturno",
        "17:00 Gran premio (resumen)",
        "Noticias 24",
        "Cine clásico",
        "Documentales HD",
        "Música Pop",
        "Deportes 2",
        "Infantil",
        "Canal del tiempo",
        "Cocina",
    };
    QList<ChannelPtr> channels;
    int number = 0;
    for (const char* name : names) {
        ChannelFields fields;
        fields.name = QString::fromUtf8(name);
        // Numbers from 1 and must run before the lines below, which reuse the raised value:
        // channels[0] is live/1.ts.
        fields.url = QStringLiteral("http://sample.invalid/live/%1.ts").arg(++number);
        fields.group = QStringLiteral("Sample");
        // The four event names go without a number; the fifth channel gets 105.
        if (number > 4) fields.number = 100 + number;
        if (!logoBase.isEmpty()) fields.logo = logoBase + QStringLiteral("logo%1.png").arg(number);
        channels.append(Channel::create(fields));
    }
    return channels;
}

void ChannelPanelSample::setTimetable(bool timetable)
{
    // Works once: false, or a second true, returns here and leaves the panel as it is.
    if (timetable_ == timetable || !timetable) return;
    timetable_ = true;
    const QList<ChannelPtr> channels = makeChannels(qEnvironmentVariable("VEXILO_SAMPLE_LOGOS"));
    const char* const titles[] = {
        "Telediario",        "El tiempo",      "Cine de noche", "Documental: océanos",
        "Concurso",          "Serie: La casa", "Deportes hoy",  "Magacín",
        "Música en directo", "Dibujos",        "Cocina fácil",  "Entrevista"};
    // Programmes of 30 to 120 minutes from two days back to three days ahead, shifted per channel.
    const QDateTime from = now_.addDays(-2);
    QList<EpgChannel> guideChannels;
    EpgProgrammeLists lists;
    for (int c = 0; c < channels.size(); ++c) {
        const QString id = QStringLiteral("sample%1").arg(c);
        guideChannels.append(EpgChannel{id, {channels[c]->name()}, std::nullopt});
        QList<Programme> programmes;
        // Each channel starts a quarter of an hour after the one before, so channel 4 begins an
        // hour later than channel 0.
        QDateTime at = from.addSecs(c * 15 * 60);
        for (int i = 0; at < now_.addDays(3); ++i) {
            // Cycles through four lengths: channel 0 gets 30, 120, 90, 60 and then 30 again, while
            // c * 3 starts other channels elsewhere in the cycle.
            const int minutes = 30 * (1 + (i * 7 + c * 3) % 4);
            Programme programme;
            programme.start = EpgTime::fromDateTime(at);
            programme.stop = EpgTime::fromDateTime(at.addSecs(minutes * 60));
            // The modulus is the size of titles; change both together.
            programme.title = QString::fromUtf8(titles[(i + c) % 12]);
            programme.description = QStringLiteral("Programa de muestra.");
            programmes.append(programme);
            // Two reminders on programmes that have not started.
            if (at > now_ && at < now_.addSecs(4 * 3600) && (c == 0 || c == 7) && minutes >= 60)
                reminders_.insert(channels[c]->url() + QString::number(programme.start.millis()));
            // The next programme starts where this one stops, so the timetable has no gaps.
            at = at.addSecs(minutes * 60);
        }
        lists.append({id, programmes});
    }
    // The guide knows the channels by name: their names are their guide names.
    model_->setGuide({std::make_shared<EpgGuide>(guideChannels, lists), EpgPhase::ready, false, false});
    model_->setDetachedUrls({channels[6]->url()});
    model_->setChannels(channels);
    model_->setSelected(channels[4]);
}
