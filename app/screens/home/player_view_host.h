#pragma once

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/screens/home/selection_routine.h"
#include "app/screens/home/home_controller.h"

// The home's selection callbacks as a player view's functions: play, zap, next live, another
// source, up next, the favourite star ({isFavorite(), toggle(), addLabel, removeLabel,
// library}) and the picture-in-picture steps. Made by the fullscreen route from its request, or
// in QML over a home (the preview pane), where it follows the home's index at every rebuild.
class PlayerViewHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeController* home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(bool hasZap READ hasZap NOTIFY homeChanged)
    Q_PROPERTY(QObject* library READ library NOTIFY homeChanged)

public:
    explicit PlayerViewHost(QObject* parent = nullptr);
    explicit PlayerViewHost(PlayerFullscreenRequest request, QObject* parent = nullptr);
    ~PlayerViewHost() override;

    HomeController* home() const { return home_; }
    void setHome(HomeController* home);

    bool hasZap() const { return static_cast<bool>(request_.zap); }
    QObject* library() const { return request_.library.data(); }

    // The player view's functions over this host, made in `engine` (none: the host's own).
    QJSValue functions(QJSEngine* engine);
    Q_INVOKABLE QJSValue functions() { return functions(nullptr); }

    Q_INVOKABLE void play(const QVariant& entry);
    Q_INVOKABLE void zap(int step);
    Q_INVOKABLE QVariant nextLive(const QVariant& entry) const;
    Q_INVOKABLE QVariant alternative(const QVariant& entry) const;
    Q_INVOKABLE QVariant upNext(const QVariant& entry) const;
    // The star's key and labels; its test and toggle go through the key.
    Q_INVOKABLE QVariant favorite(const QVariant& entry);
    Q_INVOKABLE bool isFavorite(const QString& key) const;
    Q_INVOKABLE void toggleFavorite(const QString& key);
    Q_INVOKABLE void pipStep(int step);
    Q_INVOKABLE bool canPipStep() const;
    Q_INVOKABLE bool pipBlocked() const;

signals:
    void homeChanged();

private:
    void refresh();

    PlayerFullscreenRequest request_;
    QPointer<HomeController> home_;
    QMetaObject::Connection homeConnection_;
    QHash<QString, FavoriteToggle> favorites_;
};
