#pragma once

#include "core/sources/playlist_source.h"
#include "core/tv_lists/tv_lists_target.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class AppController;
class PlaylistLoadException;

enum class TvListsChangeKind { added, updated, deleted };

// One change from the phone that went through, with the playlist's name after it (for a
// deletion, the name it had).
struct TvListsChangeNote {
    TvListsChangeKind kind = TvListsChangeKind::added;
    QString name;

    bool operator==(const TvListsChangeNote&) const = default;
};

// The phone's changes carried out on the application's playlists, through the controller's own
// operations: a playlist added or changed from the phone is downloaded, stored and selected
// exactly as one typed with the remote. Keeps a note of each change that went through and the
// message of the last playlist that did not load, for the dialog to show.
class AppTvListsTarget final : public TvListsTarget {
public:
    explicit AppTvListsTarget(AppController& controller);

    QCoro::Task<QList<TvListEntry>> lists() override;
    int maxLists() const override { return 0; }
    // The new playlist's id; when the controller selected a stored playlist with the same link
    // instead of adding one, that playlist's id.
    QCoro::Task<QString> add(TvListEntry entry) override;
    QCoro::Task<void> edit(QString id, TvListEntry entry) override;
    QCoro::Task<void> rename(QString id, QString name) override;
    QCoro::Task<void> remove(QString id) override;

    static TvListEntry entryOf(const PlaylistSource& source, bool active = false);
    // The source an entry describes, under the given id; an empty name becomes the link's host.
    static PlaylistSourcePtr sourceOf(const QString& id, const TvListEntry& entry);
    // True when the two stored records differ in their name alone.
    static bool onlyNameChanged(const PlaylistSource& a, const PlaylistSource& b);

    const QList<TvListsChangeNote>& notes() const { return m_notes; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    QList<TvListsChangeNote> takeNotes();
    std::optional<QString> takeLastError();

private:
    AppController& controller() const;
    // The stored source with the id; "not_found" when there is none.
    PlaylistSourcePtr existing(const QString& id) const;
    // A playlist that did not load: its message kept, a console line, and "load_failed".
    TvListsApplyException loadFailed(const PlaylistLoadException& failure);

    QPointer<AppController> m_controller;
    QList<TvListsChangeNote> m_notes;
    std::optional<QString> m_lastError;
};
