#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/player/pip/pip_steps.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/selection_routine.h"

// The home's selection callbacks as a player view's functions: play, zap, next live, another
// source and the picture-in-picture steps. Made by the fullscreen route from its request, or in
// QML over a home (the preview pane), where it follows the home's index at every rebuild. A
// player view or an info pane keeps its own host over the one it is given (`source`) for what it
// shows: the up-next of its entry (asked once per URL, when first read) and the entry's favourite
// star, which follows the library.
class PlayerViewHost : public PipSteps {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeController* home READ home WRITE setHome NOTIFY homeChanged)
    // Whether `play` plays anything; `zap` only a television's.
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY homeChanged)
    Q_PROPERTY(bool hasZap READ hasZap NOTIFY homeChanged)
    Q_PROPERTY(QObject* library READ library NOTIFY homeChanged)
    // The host whose callbacks this one uses; none: its home's or its request's.
    Q_PROPERTY(PlayerViewHost* source READ source WRITE setSource NOTIFY sourceChanged)
    // The entry on screen (a channelRef or an up-next item), or null.
    Q_PROPERTY(QVariant entry READ entry WRITE setEntry NOTIFY entryChanged)
    Q_PROPERTY(QVariant upNext READ upNext NOTIFY upNextChanged)
    Q_PROPERTY(bool hasFavorite READ hasFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool favorite READ favorite NOTIFY favoriteChanged)
    Q_PROPERTY(QString favoriteAddLabel READ favoriteAddLabel NOTIFY favoriteChanged)
    Q_PROPERTY(QString favoriteRemoveLabel READ favoriteRemoveLabel NOTIFY favoriteChanged)

public:
    explicit PlayerViewHost(QObject* parent = nullptr);
    explicit PlayerViewHost(PlayerFullscreenRequest request, QObject* parent = nullptr);
    ~PlayerViewHost() override;

    HomeController* home() const { return home_; }
    void setHome(HomeController* home);

    bool canPlay() const { return static_cast<bool>(request_.select); }
    bool hasZap() const { return static_cast<bool>(request_.zap); }
    QObject* library() const { return request_.library.data(); }

    PlayerViewHost* source() const { return source_; }
    void setSource(PlayerViewHost* source);
    QVariant entry() const { return entry_; }
    void setEntry(const QVariant& entry);
    QVariant upNext() const;
    bool hasFavorite() const { return shownFavorite_.has_value(); }
    bool favorite() const;
    QString favoriteAddLabel() const { return shownFavorite_ ? shownFavorite_->addLabel : QString(); }
    QString favoriteRemoveLabel() const { return shownFavorite_ ? shownFavorite_->removeLabel : QString(); }
    Q_INVOKABLE void toggleShownFavorite();

    Q_INVOKABLE void play(const QVariant& entry);
    Q_INVOKABLE void zap(int step);
    Q_INVOKABLE QVariant nextLive(const QVariant& entry) const;
    Q_INVOKABLE QVariant alternative(const QVariant& entry) const;
    void pipStep(int step) override;
    bool canPipStep() const override;
    bool pipBlocked() const override;

signals:
    void homeChanged();
    void sourceChanged();
    void entryChanged();
    void upNextChanged();
    void favoriteChanged();
    // The callbacks were replaced (a rebuild of the home).
    void callbacksChanged();

private:
    void refresh();
    void follow();
    // Replaces the callbacks, announcing what changed.
    void take(PlayerFullscreenRequest request);
    void refreshFavorite();
    void listenToLibrary();

    PlayerFullscreenRequest request_;
    QPointer<HomeController> home_;
    QMetaObject::Connection homeConnection_;
    QPointer<PlayerViewHost> source_;
    QMetaObject::Connection sourceConnection_;
    QMetaObject::Connection libraryConnection_;
    QVariant entry_;
    ChannelPtr entryChannel_;
    std::optional<FavoriteToggle> shownFavorite_;
    // The up-next of one URL, asked when first read.
    mutable QString upNextKey_;
    mutable QVariant upNext_;
    mutable bool upNextAsked_ = false;
};
