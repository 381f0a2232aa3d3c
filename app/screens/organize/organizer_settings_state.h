#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/organize/channel_organizer.h"
#include "core/organize/channel_edits.h"
#include "core/organize/live_organization.h"

// The edits of the organizer's settings card and hidden-channels dialog.
// Shows an entry again: every channel it holds leaves the hidden set, also a copy that was
// hidden on its own before it was merged into the entry.
ChannelEdits organizerEditsShowing(const ChannelEdits& edits, const LiveEntry& entry);
// Empties the hidden set; names, moves, splits and merges stay.
ChannelEdits organizerEditsShowingAll(const ChannelEdits& edits);

// What the organizer's settings card and its hidden-channels dialog show, read from the
// organizer again on each of its changes (nothing is kept here), and the edits their buttons
// make. Counts and actions need the organizer's input: without a source id there are none.
class OrganizerSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChannelOrganizer* organizer READ organizer WRITE setOrganizer NOTIFY organizerChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString dimensionName READ dimensionName NOTIFY changed)
    Q_PROPERTY(bool computing READ computing NOTIFY changed)
    Q_PROPERTY(bool hasInput READ hasInput NOTIFY changed)
    Q_PROPERTY(QString sourceId READ sourceId NOTIFY changed)
    Q_PROPERTY(int correctionsCount READ correctionsCount NOTIFY changed)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY changed)
    Q_PROPERTY(bool canShowHidden READ canShowHidden NOTIFY changed)
    Q_PROPERTY(bool canReset READ canReset NOTIFY changed)
    Q_PROPERTY(QVariantList hiddenEntries READ hiddenEntries NOTIFY changed)

public:
    explicit OrganizerSettingsState(QObject* parent = nullptr);

    ChannelOrganizer* organizer() const { return organizer_; }
    void setOrganizer(ChannelOrganizer* organizer);

    bool enabled() const;
    QString dimensionName() const;
    bool computing() const;
    bool hasInput() const;
    QString sourceId() const;
    // The source's corrections, each kind of edit of a channel counted once.
    int correctionsCount() const;
    // The current organization's hidden entries (0 without one).
    int hiddenCount() const;
    // At least one hidden entry: the see-hidden button.
    bool canShowHidden() const;
    // The source has edits: the reset button.
    bool canReset() const;
    // {key, name} per hidden entry, in the organization's order.
    QVariantList hiddenEntries() const;

    Q_INVOKABLE void switchEnabled(bool on);
    // The chosen dimension's name; the stored one changes nothing.
    Q_INVOKABLE void chooseDimension(const QString& name);
    // Shows the hidden entry of that key again; nothing without a source or once it is gone.
    Q_INVOKABLE void showAgain(const QString& entryKey);
    Q_INVOKABLE void showAll();
    // Removes every edit of the source (the stored key goes with them).
    Q_INVOKABLE void resetEdits(const QString& sourceId);

signals:
    void organizerChanged();
    void changed();

private:
    QList<LiveEntryPtr> hidden() const;
    void edit(const QString& sourceId, std::function<ChannelEdits(const ChannelEdits&)> change, const char* failure);

    void relayChange();
    void checkComputing();

    QPointer<ChannelOrganizer> organizer_;
    QMetaObject::Connection changes_;
    // The organizer starts its work without notifying (it is asked while screens build): the
    // organizing row is looked at again now and then.
    QTimer computingWatch_;
    bool lastComputing_ = false;
};
