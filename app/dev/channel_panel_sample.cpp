#include "app/dev/channel_panel_sample.h"

#include "core/epg/channel_schedules.h"

ChannelPanelSample::ChannelPanelSample(QObject* parent)
    : QObject(parent), now_(QDateTime(QDate::currentDate(), QTime(19, 10)))
{
    ChannelPanelServices services;
    services.now = [this] { return now_; };
    services.isFavorite = [this](const Channel& channel) { return favorites_.contains(channel.url()); };
    services.toggleFavorite = [this](const ChannelPtr& channel) {
        if (!favorites_.remove(channel->url())) favorites_.insert(channel->url());
    };
    services.select = [this](const ChannelPtr& channel) { model_->setSelected(channel); };
    model_ = new ChannelPanelModel(std::move(services), this);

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
        fields.url = QStringLiteral("http://sample.invalid/live/%1.ts").arg(++number);
        fields.group = QStringLiteral("Sample");
        if (number > 4) fields.number = 100 + number;
        channels.append(Channel::create(fields));
    }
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
