/*
 * Exposes an organizer to the settings screens and sends their edits back to it. Getters read
 * through organizer_ on each call and fall back to neutral values without one. The edit methods
 * build a function from old edits to new ones, which edit() passes to the organizer without
 * waiting for the result. The changed signal comes from relayChange(), reached from the
 * organizer's own signal, from replacing the organizer and from a timer that watches computing().
 */
#include "app/screens/organize/organizer_settings_state.h"

#include <QVariantMap>

#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

ChannelEdits organizerEditsShowing(const ChannelEdits& edits, const LiveEntry& entry)
{
    ChannelEdits shown = edits;
    for (const ChannelPtr& copy : entry.channels)
        shown = shown.withHidden(contentKey(*copy), false);
    return shown;
}

ChannelEdits organizerEditsShowingAll(const ChannelEdits& edits)
{
    return edits.copyWith({.hide = OrderedTextSet()});
}

OrganizerSettingsState::OrganizerSettingsState(QObject* parent) : QObject(parent)
{
    // The timer starts in setOrganizer(), so nothing is polled before there is an organizer.
    computingWatch_.setInterval(250);
    connect(&computingWatch_, &QTimer::timeout, this, &OrganizerSettingsState::checkComputing);
}

void OrganizerSettingsState::relayChange()
{
    // Noted before emitting, so the next timer tick does not report the same state a second time.
    lastComputing_ = computing();
    emit changed();
}

void OrganizerSettingsState::checkComputing()
{
    // Emits on a transition only: going from false to true gives one signal, and later ticks stay
    // quiet until it turns false.
    if (computing() != lastComputing_) relayChange();
}

void OrganizerSettingsState::setOrganizer(ChannelOrganizer* organizer)
{
    if (organizer_ == organizer) return;
    // Without this, the previous organizer's changes would still be relayed. On the first call the
    // connection is empty and disconnecting it does nothing.
    disconnect(changes_);
    organizer_ = organizer;
    if (organizer) {
        changes_ = connect(organizer, &ChannelOrganizer::changed, this, &OrganizerSettingsState::relayChange);
        computingWatch_.start();
    } else {
        computingWatch_.stop();
    }
    emit organizerChanged();
    // Every value read through the organizer may differ now, and this also sets lastComputing_
    // from the new one.
    relayChange();
}

bool OrganizerSettingsState::enabled() const
{
    return organizer_ && organizer_->enabled();
}

QString OrganizerSettingsState::dimensionName() const
{
    return organizer_ ? organizer_->dimensionName() : QString(nameOf(ChannelDimension::genre));
}

bool OrganizerSettingsState::computing() const
{
    return organizer_ && organizer_->computing();
}

bool OrganizerSettingsState::hasInput() const
{
    return organizer_ && organizer_->sourceId().has_value();
}

QString OrganizerSettingsState::sourceId() const
{
    // hasInput() guards the dereference of the optional id. The empty string stands for no source,
    // and edit() ignores it.
    return hasInput() ? *organizer_->sourceId() : QString();
}

int OrganizerSettingsState::correctionsCount() const
{
    if (!hasInput()) return 0;
    return int(organizer_->editsFor(organizer_->sourceId()).count());
}

QList<LiveEntryPtr> OrganizerSettingsState::hidden() const
{
    // The source id is not checked here, so canShowHidden() and showAgain() test hasInput()
    // themselves.
    if (!organizer_) return {};
    const LiveOrganizationPtr& organization = organizer_->currentOrganization();
    return organization ? organization->hiddenEntries() : QList<LiveEntryPtr>();
}

int OrganizerSettingsState::hiddenCount() const
{
    return int(hidden().size());
}

bool OrganizerSettingsState::canShowHidden() const
{
    return hasInput() && hiddenCount() > 0;
}

bool OrganizerSettingsState::canReset() const
{
    return hasInput() && !organizer_->editsFor(organizer_->sourceId()).isEmpty();
}

QVariantList OrganizerSettingsState::hiddenEntries() const
{
    QVariantList rows;
    for (const LiveEntryPtr& entry : hidden())
        rows.append(QVariantMap{{QStringLiteral("key"), entry->key()}, {QStringLiteral("name"), entry->name}});
    return rows;
}

void OrganizerSettingsState::switchEnabled(bool on)
{
    if (organizer_) organizer_->switchEnabled(on);
}

void OrganizerSettingsState::chooseDimension(const QString& name)
{
    if (organizer_ && name != organizer_->dimensionName()) organizer_->switchDimension(name);
}

void OrganizerSettingsState::edit(const QString& sourceId, std::function<ChannelEdits(const ChannelEdits&)> change,
                                  const char* failure)
{
    if (!organizer_ || sourceId.isEmpty()) return;
    // Returns before the edit is done; the text given is the message for a failure.
    startDetached(organizer_->editSource(sourceId, std::move(change)), QString::fromUtf8(failure));
}

void OrganizerSettingsState::showAgain(const QString& entryKey)
{
    if (!hasInput()) return;
    for (const LiveEntryPtr& entry : hidden()) {
        if (entry->key() != entryKey) continue;
        // The lambda holds the entry by shared pointer, so it stays valid if the organization is
        // replaced before the edit runs.
        edit(sourceId(), [entry](const ChannelEdits& edits) { return organizerEditsShowing(edits, *entry); },
             "[Vexilo] Mostrar el canal oculto falló");
        return;
    }
}

void OrganizerSettingsState::showAll()
{
    if (!hasInput()) return;
    edit(sourceId(), organizerEditsShowingAll, "[Vexilo] Mostrar los canales ocultos falló");
}

void OrganizerSettingsState::resetEdits(const QString& sourceId)
{
    // Ignores the existing edits and returns an empty set. The id comes from the caller, so it
    // need not be the organizer's current source.
    edit(sourceId, [](const ChannelEdits&) { return ChannelEdits(); }, "[Vexilo] Borrar las correcciones falló");
}
