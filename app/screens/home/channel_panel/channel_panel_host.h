#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/screens/home/channel_panel/channel_panel_model.h"
#include "app/screens/home/home_controller.h"

// Gives a channel panel of the home screen its model: made for the home's view at a position
// (the current one by default) with the home's selection, favorites, organize action, dialogs
// and the application's guide, and fed again at every rebuild of the home. A new key (source,
// tab and view) starts a fresh model, so search, mode and hours start over. No model while the
// view is not a list of live channels.
class ChannelPanelHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HomeController* home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(int viewIndex READ viewIndex WRITE setViewIndex NOTIFY homeChanged)
    Q_PROPERTY(bool guidePage READ guidePage WRITE setGuidePage NOTIFY homeChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY homeChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY homeChanged)
    Q_PROPERTY(ChannelPanelModel* model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString key READ key NOTIFY modelChanged)

public:
    explicit ChannelPanelHost(QObject* parent = nullptr);
    ~ChannelPanelHost() override;

    HomeController* home() const { return home_; }
    void setHome(HomeController* home);
    // -1: the home's current view.
    int viewIndex() const { return viewIndex_; }
    void setViewIndex(int index);
    // The gallery's guide page: the live tab's all view (else its first), in guide mode when it
    // can be, keyed by the source alone.
    bool guidePage() const { return guidePage_; }
    void setGuidePage(bool guidePage);
    qreal windowWidth() const { return windowWidth_; }
    void setWindowWidth(qreal width);
    qreal windowHeight() const { return windowHeight_; }
    void setWindowHeight(qreal height);

    ChannelPanelModel* model() const { return model_; }
    const QString& key() const { return key_; }

    // The model's services over a home.
    static ChannelPanelServices servicesOf(HomeController& home);

signals:
    void homeChanged();
    void modelChanged();

private:
    void sync();

    QPointer<HomeController> home_;
    QMetaObject::Connection homeConnection_;
    QList<QMetaObject::Connection> guideConnections_;
    int viewIndex_ = -1;
    bool guidePage_ = false;
    qreal windowWidth_ = 1280;
    qreal windowHeight_ = 800;
    QPointer<ChannelPanelModel> model_;
    QString key_;
};
