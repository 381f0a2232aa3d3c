#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/player/player_surface_rules.h"

// What the player surface shows, for QML: the surface binds the controller's values and its
// host's inputs here and lays out the message, card or seek loader this names.
class PlayerSurfaceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The screen's `l10n`.
    Q_PROPERTY(QJSValue catalogue READ l10n WRITE setL10n NOTIFY inputsChanged)
    Q_PROPERTY(QString phase MEMBER m_phase NOTIFY inputsChanged)
    Q_PROPERTY(bool detached MEMBER m_detached NOTIFY inputsChanged)
    Q_PROPERTY(bool hasItem MEMBER m_hasItem NOTIFY inputsChanged)
    Q_PROPERTY(QString itemName MEMBER m_itemName NOTIFY inputsChanged)
    Q_PROPERTY(QString note MEMBER m_note NOTIFY inputsChanged)
    Q_PROPERTY(int retries MEMBER m_retries NOTIFY inputsChanged)
    Q_PROPERTY(QString failure MEMBER m_failure NOTIFY inputsChanged)
    Q_PROPERTY(QString failureDetail MEMBER m_failureDetail NOTIFY inputsChanged)
    Q_PROPERTY(QString errorMessage MEMBER m_errorMessage NOTIFY inputsChanged)
    Q_PROPERTY(QString serverAnswer MEMBER m_serverAnswer NOTIFY inputsChanged) // "cut", "silent" or ""
    Q_PROPERTY(bool loop MEMBER m_loop NOTIFY inputsChanged)
    Q_PROPERTY(bool live MEMBER m_live NOTIFY inputsChanged)
    Q_PROPERTY(bool seeking MEMBER m_seeking NOTIFY inputsChanged)
    // What the unavailable card can offer: an entry to start from, a way to play, another
    // source and a next channel found for it. They change the buttons alone: the surface sets
    // them while it makes the card, which the content must not announce again.
    Q_PROPERTY(bool cardHasEntry MEMBER m_cardHasEntry NOTIFY cardInputsChanged)
    Q_PROPERTY(bool cardCanPlay MEMBER m_cardCanPlay NOTIFY cardInputsChanged)
    Q_PROPERTY(bool cardAlternative MEMBER m_cardAlternative NOTIFY cardInputsChanged)
    Q_PROPERTY(bool cardNext MEMBER m_cardNext NOTIFY cardInputsChanged)

    Q_PROPERTY(QString layer READ layer NOTIFY contentChanged)
    Q_PROPERTY(QString key READ key NOTIFY contentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY contentChanged)
    Q_PROPERTY(QString technical READ technical NOTIFY contentChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY contentChanged)
    Q_PROPERTY(bool retry READ retry NOTIFY contentChanged)
    Q_PROPERTY(bool seekLoader READ seekLoader NOTIFY contentChanged)
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY contentChanged)
    // The unavailable card's buttons: [{key, label, filled}], the first filled and focused; in
    // the catalogue's language. Announced only when they change, so the card keeps its buttons
    // (and their focus) while other inputs move.
    Q_PROPERTY(QVariantList cardButtons READ cardButtons NOTIFY cardButtonsChanged)

public:
    explicit PlayerSurfaceModel(QObject* parent = nullptr);

    QJSValue l10n() const { return m_l10n; }
    // A language change hands in another object: always taken.
    void setL10n(const QJSValue& l10n)
    {
        m_l10n = l10n;
        emit inputsChanged();
    }

    QString layer() const { return playerSurfaceLayerName(m_content.layer); }
    QString key() const { return m_content.key; }
    QString icon() const { return m_content.icon; }
    QString title() const { return m_content.title; }
    QString detail() const { return m_content.detail; }
    QString technical() const { return m_content.technical.value_or(QString()); }
    bool busy() const { return m_content.busy; }
    bool retry() const { return m_content.retry; }
    bool seekLoader() const { return m_content.seekLoader; }
    bool showsVideo() const { return m_content.showsVideo; }

    QVariantList cardButtons() const { return m_cardButtons; }

signals:
    void inputsChanged();
    void contentChanged();
    void cardInputsChanged();
    void cardButtonsChanged();

private:
    void update();
    void updateCardButtons();
    PlayerSurfaceInputs inputs() const;

    QJSValue m_l10n;
    QString m_phase = QStringLiteral("idle");
    bool m_detached = false;
    bool m_hasItem = false;
    QString m_itemName;
    QString m_note;
    int m_retries = 0;
    QString m_failure = QStringLiteral("none");
    QString m_failureDetail;
    QString m_errorMessage;
    QString m_serverAnswer;
    bool m_loop = false;
    bool m_live = false;
    bool m_seeking = false;
    bool m_cardHasEntry = false;
    bool m_cardCanPlay = false;
    bool m_cardAlternative = false;
    bool m_cardNext = false;
    PlayerSurfaceContent m_content;
    QVariantList m_cardButtons;
};
