/*
 * Translates each setting between its type and the text stored under its own key. Getters parse
 * that text on each call, so there is no cached value to keep in step. Most setters only build the
 * text and hand it to writeAndNotify, which does the waiting and the signalling; setMpvFirst
 * instead reads, edits and writes back a whole list.
 */
#include "player_preferences.h"

#include "app/stores/memory_store.h"
#include "core/util/start_detached.h"

namespace {

const QString fitKey = QStringLiteral("player_fit");
const QString autoplayKey = QStringLiteral("player_autoplay_next");
const QString subtitleKey = QStringLiteral("player_subtitle_language");
const QString audioKey = QStringLiteral("player_audio_language");
const QString pipKey = QStringLiteral("player_pip");
const QString engineKey = QStringLiteral("player_engine");
const QString mpvHostsKey = QStringLiteral("player_mpv_hosts_v2");
const QString languageKey = QStringLiteral("app_language");

QString switchText(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

PlayerPreferences::PlayerPreferences(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(store ? std::move(store) : std::make_shared<MemoryStore>())
{
}

QCoro::Task<void> PlayerPreferences::writeAndNotify(QString key, QString value)
{
    // The write may end after the preferences are gone (the program closing meanwhile).
    QPointer<PlayerPreferences> self(this);
    // The local share keeps the store alive until the write ends, even if this object and its own
    // share are gone by then.
    std::shared_ptr<KeyValueStore> store = store_;
    QCoro::Task<void> writing = store->setString(key, value);
    co_await std::move(writing);
    if (self) emit self->changed();
}

bool PlayerPreferences::switchOn(const QString& key) const
{
    // Anything other than "off" counts as on, a missing key included, so autoplay and the floating
    // window start out enabled.
    return store_->getString(key) != QStringLiteral("off");
}

VideoFit PlayerPreferences::fit() const
{
    return parseVideoFit(store_->getString(fitKey));
}

QCoro::Task<void> PlayerPreferences::setFit(VideoFit fit)
{
    return writeAndNotify(fitKey, videoFitName(fit));
}

bool PlayerPreferences::autoplayNext() const
{
    return switchOn(autoplayKey);
}

QCoro::Task<void> PlayerPreferences::setAutoplayNext(bool on)
{
    return writeAndNotify(autoplayKey, switchText(on));
}

void PlayerPreferences::requestSetAutoplayNext(bool on)
{
    // A failed write leaves the setting as it was.
    startDetached(setAutoplayNext(on), QStringLiteral("No se pudo guardar la reproducción automática"));
}

void PlayerPreferences::requestSetPipEnabled(bool on)
{
    startDetached(setPipEnabled(on), QStringLiteral("No se pudo guardar la ventana flotante"));
}

std::optional<QString> PlayerPreferences::subtitleLanguage() const
{
    // None means no choice was ever stored, which differs from a stored "off".
    return store_->getString(subtitleKey);
}

QCoro::Task<void> PlayerPreferences::setSubtitleLanguage(QString language)
{
    return writeAndNotify(subtitleKey, language);
}

std::optional<QString> PlayerPreferences::audioLanguage() const
{
    return store_->getString(audioKey);
}

QCoro::Task<void> PlayerPreferences::setAudioLanguage(QString language)
{
    return writeAndNotify(audioKey, language);
}

bool PlayerPreferences::pipEnabled() const
{
    return switchOn(pipKey);
}

QCoro::Task<void> PlayerPreferences::setPipEnabled(bool on)
{
    return writeAndNotify(pipKey, switchText(on));
}

EnginePreference PlayerPreferences::enginePreference() const
{
    return parseEnginePreference(store_->getString(engineKey));
}

QStringList PlayerPreferences::mpvFirstHosts() const
{
    QStringList hosts;
    const QString stored = store_->getString(mpvHostsKey).value_or(QString());
    // Empty parts and repeats are dropped and the first occurrence keeps its place: "a,,b,a" gives
    // a, b. A missing key gives an empty list.
    for (const QString& host : stored.split(u',', Qt::SkipEmptyParts))
        if (!hosts.contains(host)) hosts.append(host);
    return hosts;
}

QCoro::Task<void> PlayerPreferences::setMpvFirst(QString host, bool flag)
{
    if (host.isEmpty()) co_return;
    QStringList hosts = mpvFirstHosts();
    // True when adding a host already listed or removing one that is not. Adding a host again
    // therefore does not make it newer.
    if (hosts.contains(host) == flag) co_return;
    if (flag) {
        // New hosts go to the end, so the first is the oldest: a 21st host pushes out the one at
        // the front.
        hosts.append(host);
        while (hosts.size() > maxMpvFirstHosts) hosts.removeFirst();
    } else {
        hosts.removeAll(host);
    }
    // Goes to the store directly, because writeAndNotify would emit changed(). No member is used
    // after the wait.
    QCoro::Task<void> writing = store_->setString(mpvHostsKey, hosts.join(u','));
    co_await std::move(writing);
}

std::optional<AppLocale> PlayerPreferences::appLocale() const
{
    return appLocaleFromSetting(store_->getString(languageKey));
}

QCoro::Task<void> PlayerPreferences::setAppLocale(std::optional<AppLocale> locale)
{
    QString text = QStringLiteral("system");
    if (locale) {
        // Language "es" with region "MX" is stored as "es-MX", and without a region as "es".
        text = locale->language;
        if (!locale->region.isEmpty()) text += u'-' + locale->region;
    }
    return writeAndNotify(languageKey, text);
}

QString PlayerPreferences::appLanguageTag() const
{
    const std::optional<AppLocale> locale = appLocale();
    // An empty tag tells the reader of appLanguage that no language was chosen.
    return locale ? locale->toTag() : QString();
}
