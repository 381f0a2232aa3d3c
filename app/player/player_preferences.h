#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "app/l10n/app_locale.h"
#include "app/stores/key_value_store.h"
#include "core/player/engine_policy.h"
#include "core/player/video_fit.h"

// The player's settings and the interface language, kept in the key-value store. Every read
// goes to the store, so two holders of one store always agree. Setters write, wait for the
// write, then emit changed(); a failed write fails the setter and notifies nobody. The host
// list of setMpvFirst is the one setting that notifies nobody.
class PlayerPreferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program entry")
    Q_PROPERTY(QString fit READ fitName NOTIFY changed)
    Q_PROPERTY(bool autoplayNext READ autoplayNext NOTIFY changed)
    Q_PROPERTY(QString subtitleLanguage READ subtitleLanguageText NOTIFY changed)
    Q_PROPERTY(QString audioLanguage READ audioLanguageText NOTIFY changed)
    Q_PROPERTY(bool pipEnabled READ pipEnabled NOTIFY changed)
    Q_PROPERTY(QString appLanguage READ appLanguageTag NOTIFY changed)
public:
    static constexpr int maxMpvFirstHosts = 20;

    // Without a store the settings live in memory for the life of the object.
    explicit PlayerPreferences(std::shared_ptr<KeyValueStore> store = nullptr, QObject* parent = nullptr);

    KeyValueStore& store() const { return *store_; }

    VideoFit fit() const;
    QCoro::Task<void> setFit(VideoFit fit);
    bool autoplayNext() const;
    QCoro::Task<void> setAutoplayNext(bool on);
    // For the screens: the same without waiting; a failed write is ignored.
    Q_INVOKABLE void requestSetAutoplayNext(bool on);
    // "off" means the user switched subtitles off.
    std::optional<QString> subtitleLanguage() const;
    QCoro::Task<void> setSubtitleLanguage(QString language);
    std::optional<QString> audioLanguage() const;
    QCoro::Task<void> setAudioLanguage(QString language);
    bool pipEnabled() const;
    QCoro::Task<void> setPipEnabled(bool on);
    Q_INVOKABLE void requestSetPipEnabled(bool on);
    EnginePreference enginePreference() const;

    // Hosts whose live streams go to libmpv first, oldest first, each once.
    QStringList mpvFirstHosts() const;
    // Adds or removes a host; at most 20 are kept (the oldest goes). Writes nothing when the
    // list would not change or the host is empty; notifies nobody.
    QCoro::Task<void> setMpvFirst(QString host, bool flag);

    // The chosen interface language, or none to follow the system.
    std::optional<AppLocale> appLocale() const;
    // None writes "system"; a locale writes its language code, with "-" and the region if any.
    QCoro::Task<void> setAppLocale(std::optional<AppLocale> locale);

    QString fitName() const { return videoFitName(fit()); }
    QString subtitleLanguageText() const { return subtitleLanguage().value_or(QString()); }
    QString audioLanguageText() const { return audioLanguage().value_or(QString()); }
    QString appLanguageTag() const;

signals:
    void changed();

private:
    QCoro::Task<void> writeAndNotify(QString key, QString value);
    bool switchOn(const QString& key) const;

    std::shared_ptr<KeyValueStore> store_;
};
