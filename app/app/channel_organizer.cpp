/*
 * Keeps the organizer's stored settings and answers from the organized list. While
 * `organization()` gives null, no alternative is found and no intro is pending. The member
 * coroutines hold their own shared pointers across each wait, since the organizer may be destroyed
 * meanwhile.
 */
#include "app/app/channel_organizer.h"

#include <QPointer>

#include "core/models/library_keys.h"

ChannelOrganizer::ChannelOrganizer(std::shared_ptr<KeyValueStore> store,
                                   std::shared_ptr<OrganizerProfileCache> profiles, QObject* parent)
    : QObject(parent), store_(std::move(store)), profiles_(std::move(profiles))
{
}

QCoro::Task<void> ChannelOrganizer::applyInstallDefault(KeyValueStore& store)
{
    const QString key = QString::fromLatin1(enabledKey);
    // A stored "off" counts as a choice too, so later start-ups end here.
    if (store.getString(key)) co_return;
    // Sources that could not be read are an installation's all the same.
    const bool existingInstallation = !store.valueKnown(QStringLiteral("sources")) ||
                                      store.getString(QStringLiteral("sources")) ||
                                      store.getString(QStringLiteral("selected_source"));
    // With sources known and neither key stored this writes "on"; a stored "selected_source" alone
    // gives "off". It has to run before a first playlist is saved, or a new installation would
    // pass for an existing one.
    auto write = store.setString(key, existingInstallation ? QStringLiteral("off") : QStringLiteral("on"));
    co_await std::move(write);
}

bool ChannelOrganizer::enabled() const
{
    return false;
}

ChannelPtr ChannelOrganizer::alternativeFor(const Channel& channel, const QSet<QString>& tried) const
{
    const LiveOrganizationPtr organized = organization();
    if (!organized) return nullptr;
    // Content keys are compared, not pointers, so `tried` must hold `contentKey` values. For
    // copies A, B, C of channel A with B tried, the result is C.
    const QString key = contentKey(channel);
    for (const ChannelPtr& copy : organized->alternativesOf(channel)) {
        const QString copyKey = contentKey(*copy);
        if (copyKey != key && !tried.contains(copyKey)) return copy;
    }
    return nullptr;
}

bool ChannelOrganizer::introPending() const
{
    return organization() && store_->getString(QString::fromLatin1(introSeenKey)) != QLatin1String("yes");
}

QCoro::Task<void> ChannelOrganizer::dismissIntro()
{
    const QString key = QString::fromLatin1(introSeenKey);
    if (store_->getString(key) == QLatin1String("yes")) co_return;
    std::shared_ptr<KeyValueStore> store = store_;
    QPointer<ChannelOrganizer> self(this);
    auto write = store->setString(key, QStringLiteral("yes"));
    co_await std::move(write);
    // The pointer is null if the organizer went during the write; the value is then stored without
    // a signal.
    if (self) emit self->changed();
}

PlaylistPtr ChannelOrganizer::apply(PlaylistPtr playlist, const QString&, EpgGuidePtr,
                                    const AppLocalizations&, const QString&)
{
    return playlist;
}

QCoro::Task<void> ChannelOrganizer::forgetSource(QString sourceId)
{
    // Both outlive this call even if the organizer goes first.
    std::shared_ptr<KeyValueStore> store = store_;
    std::shared_ptr<OrganizerProfileCache> profiles = profiles_;
    // `sourceId` is taken by value because it is needed again after this wait.
    auto removeEdits = store->remove(QString::fromLatin1(editsKeyPrefix) + sourceId);
    co_await std::move(removeEdits);
    auto removeFiles = profiles->remove(sourceId);
    co_await std::move(removeFiles);
}
