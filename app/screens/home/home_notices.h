#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/epg/programme_reminder.h"

class HomeController;

// What the home screen says outside its lists. The one-time questions run at every rebuild
// before the playlist is read, each decided at once and asked after the frame: the complete
// list, the panel's guide, a due reminder and the choice of view; each asks a source at most
// once while this state lives. The three banners (sync failure, list cut short, the organizer's
// introduction) are properties the views bind to.
class HomeNotices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen")
    Q_PROPERTY(bool syncVisible READ syncVisible NOTIFY changed)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(bool limitedVisible READ limitedVisible NOTIFY changed)
    Q_PROPERTY(QString limitedText READ limitedText NOTIFY changed)
    Q_PROPERTY(bool introVisible READ introVisible NOTIFY changed)

public:
    explicit HomeNotices(HomeController& home, QObject* parent = nullptr);

    void askCompleteListIfNeeded();
    void askPanelGuideIfNeeded();
    void showReminderIfNeeded();
    void askHomeViewIfNeeded();

    // The last refresh failed and the saved copy shows.
    bool syncVisible() const;
    QString syncText() const;
    // The loaded playlist (not the organized one) left entries out.
    bool limitedVisible() const;
    QString limitedText() const;
    bool introVisible() const;

    Q_INVOKABLE void retrySync();
    Q_INVOKABLE void dismissSync();
    Q_INVOKABLE void dismissIntro();

signals:
    void changed();

private:
    void runChecks();
    bool mounted() const;
    // Another page is over the home (the fullscreen player).
    bool covered() const;
    static QCoro::Task<void> askCompleteList(QPointer<HomeNotices> self, QString id, QString name);
    static QCoro::Task<void> askPanelGuide(QPointer<HomeNotices> self, QString id, QString name);
    static QCoro::Task<void> showReminder(QPointer<HomeNotices> self, ProgrammeReminder reminder);
    static QCoro::Task<void> askHomeView(QPointer<HomeNotices> self);

    HomeController& home_;
};
