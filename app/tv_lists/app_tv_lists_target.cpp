/*
 * Turns the phone's list operations into calls on the application controller and keeps what the
 * dialog shows afterwards. Entries become sources through sourceOf() and sources become entries
 * through entryOf(). An operation appends its note only after the awaited controller call has
 * returned, so a failed one leaves no note; a playlist that does not load leaves its message in
 * m_lastError instead and reaches the caller as a TvListsApplyException.
 */
#include "app/tv_lists/app_tv_lists_target.h"

#include "app/app/app_controller.h"
#include "app/l10n/message_functions.h"
#include "app/loading/playlist_load_exception.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/random_hex.h"
#include "core/sources/source_validation.h"
#include "core/sources/xtream_source.h"
#include "core/util/console_log.h"

#include <QJsonObject>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace {

QString tvListsTargetHostName(const QString& url)
{
    return QUrl(url).host();
}

} // namespace

AppTvListsTarget::AppTvListsTarget(AppController& controller) : m_controller(&controller) {}

AppController& AppTvListsTarget::controller() const
{
    // The controller lives as long as the program; a target outliving it is a test's teardown.
    if (!m_controller) throw std::runtime_error("el controlador ya no existe");
    return *m_controller;
}

QCoro::Task<QList<TvListEntry>> AppTvListsTarget::lists()
{
    AppController& app = controller();
    const QString selected = app.selected() ? app.selected()->id() : QString();
    QList<TvListEntry> entries;
    // With nothing selected the id is empty, and the check for that keeps every entry inactive,
    // even one whose own id is empty.
    for (const PlaylistSourcePtr& source : app.sources())
        entries.append(entryOf(*source, !selected.isEmpty() && source->id() == selected));
    co_return entries;
}

QCoro::Task<QString> AppTvListsTarget::add(TvListEntry entry)
{
    // The controller may be destroyed while the download is awaited, so the pointer is a guarded
    // one and is tested again before sourceLike() is called.
    const QPointer<AppController> app = &controller();
    const PlaylistSourcePtr source = sourceOf(randomHex(8), entry);
    try {
        auto adding = app->addSource(source);
        co_await std::move(adding);
    } catch (const PlaylistLoadException& failure) {
        throw loadFailed(failure);
    }
    // A stored playlist with the same link is selected instead of a new one being added: the
    // phone is given the id that exists.
    PlaylistSourcePtr stored = app ? app->sourceLike(*source) : nullptr;
    // Without a match, or without a controller, the source made above supplies the name and the
    // id; with a match, its fresh random id is dropped.
    if (!stored) stored = source;
    m_notes.append({TvListsChangeKind::added, stored->name()});
    co_return stored->id();
}

QCoro::Task<void> AppTvListsTarget::edit(QString id, TvListEntry entry)
{
    // An unknown id throws here, before the controller is asked for anything.
    const PlaylistSourcePtr stored = existing(id);
    const PlaylistSourcePtr changed = sourceOf(id, entry);
    const QPointer<AppController> app = &controller();
    try {
        // The choice rests on the stored records: if they are equal apart from the name,
        // renameSource() is enough, while a change in the link, the guide or the login goes
        // through updateSource().
        if (onlyNameChanged(*stored, *changed)) {
            auto renaming = app->renameSource(changed);
            co_await std::move(renaming);
        } else {
            auto updating = app->updateSource(changed);
            co_await std::move(updating);
        }
    } catch (const PlaylistLoadException& failure) {
        throw loadFailed(failure);
    }
    m_notes.append({TvListsChangeKind::updated, changed->name()});
}

QCoro::Task<void> AppTvListsTarget::rename(QString id, QString name)
{
    const PlaylistSourcePtr stored = existing(id);
    // The source is rebuilt under the same id by way of an entry, so the link and login fields
    // pass through the same normalizing and trimming as an edit.
    const PlaylistSourcePtr renamed = sourceOf(id, entryOf(*stored).copyWith(name));
    const QPointer<AppController> app = &controller();
    try {
        auto renaming = app->renameSource(renamed);
        co_await std::move(renaming);
    } catch (const PlaylistLoadException& failure) {
        throw loadFailed(failure);
    }
    m_notes.append({TvListsChangeKind::updated, renamed->name()});
}

QCoro::Task<void> AppTvListsTarget::remove(QString id)
{
    // The name is read first because the note needs it after the source has been removed.
    const QString name = existing(id)->name();
    auto removing = controller().removeSource(id);
    co_await std::move(removing);
    m_notes.append({TvListsChangeKind::deleted, name});
}

TvListEntry AppTvListsTarget::entryOf(const PlaylistSource& source, bool active)
{
    TvListEntry entry;
    entry.id = source.id();
    entry.name = source.name();
    entry.active = active;
    // The kind is found by the source's dynamic type; a source that is neither of the two leaves
    // the link and login fields unset.
    if (const auto* xtream = dynamic_cast<const XtreamSource*>(&source)) {
        entry.kind = QStringLiteral("xtream");
        entry.server = xtream->serverUrl();
        entry.username = xtream->username();
        entry.password = xtream->password();
    } else if (const auto* m3u = dynamic_cast<const M3uUrlSource*>(&source)) {
        entry.kind = QStringLiteral("m3u");
        entry.url = m3u->url();
        entry.epg = m3u->epgUrl();
    }
    return entry;
}

PlaylistSourcePtr AppTvListsTarget::sourceOf(const QString& id, const TvListEntry& entry)
{
    // Missing fields count as empty text, so nothing is rejected here. The host used for an empty
    // name comes from the normalized address: a server on host tv.example is named "tv.example".
    if (entry.isXtream()) {
        const QString server = SourceValidation::normalizeUrl(entry.server.value_or(QString()));
        const QString name = entry.name.isEmpty() ? tvListsTargetHostName(server) : entry.name;
        return std::make_shared<XtreamSource>(id, name, server, entry.username.value_or(QString()).trimmed(),
                                              entry.password.value_or(QString()).trimmed());
    }
    const QString url = SourceValidation::normalizeUrl(entry.url.value_or(QString()));
    const QString epg = entry.epg.value_or(QString()).trimmed();
    // A guide that is blank after trimming becomes no guide at all, not an empty link.
    const std::optional<QString> guide =
        epg.isEmpty() ? std::nullopt : std::optional<QString>(SourceValidation::normalizeUrl(epg));
    const QString name = entry.name.isEmpty() ? tvListsTargetHostName(url) : entry.name;
    return std::make_shared<M3uUrlSource>(id, name, url, guide, false, std::nullopt);
}

bool AppTvListsTarget::onlyNameChanged(const PlaylistSource& a, const PlaylistSource& b)
{
    QJsonObject first = a.toJsonObject();
    QJsonObject second = b.toJsonObject();
    first.remove(QStringLiteral("name"));
    second.remove(QStringLiteral("name"));
    // With equal sizes, finding each key of the first in the second with the same value proves
    // both sets equal. Records with 3 and 4 remaining keys differ at once; without this check the
    // extra key would go unnoticed. Two records with the same name as well also give true.
    if (first.size() != second.size()) return false;
    for (auto it = first.constBegin(); it != first.constEnd(); ++it)
        if (!second.contains(it.key()) || second.value(it.key()) != it.value()) return false;
    return true;
}

QList<TvListsChangeNote> AppTvListsTarget::takeNotes()
{
    // Hands the notes over and leaves the list empty, so each note is taken once.
    return std::exchange(m_notes, {});
}

std::optional<QString> AppTvListsTarget::takeLastError()
{
    return std::exchange(m_lastError, std::nullopt);
}

PlaylistSourcePtr AppTvListsTarget::existing(const QString& id) const
{
    for (const PlaylistSourcePtr& source : controller().sources())
        if (source->id() == id) return source;
    throw TvListsApplyException(QStringLiteral("not_found"));
}

TvListsApplyException AppTvListsTarget::loadFailed(const PlaylistLoadException& failure)
{
    // The message stays until it is taken or a later failure replaces it; a change that succeeds
    // does not clear it.
    m_lastError = loadErrorMessage(failure);
    QString why = playlistLoadFailureName(failure.failure());
    // A failure that carries an HTTP status has it added after a space, so the console line ends
    // in, say, "404)".
    if (failure.status()) why += QLatin1Char(' ') + QString::number(*failure.status());
    consoleLine(QStringLiteral("tv-lists: la lista no cargó (") + why + QLatin1Char(')'));
    return TvListsApplyException(QStringLiteral("load_failed"));
}
