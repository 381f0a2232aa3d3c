#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/organize/channel_organizer.h"
#include "core/organize/channel_edits.h"
#include "core/organize/live_organization.h"

// The organize-channel dialog's rules: which actions it offers for a channel, the questions
// each asks and the edit each answer makes. A host (the screen's dialogs, or a test) asks the
// questions; the rules never show anything themselves.

// In the dialog's order.
enum class OrganizeAction { favorite, rename, move, hide, split, merge, reset };
QString organizeActionName(OrganizeAction action);
std::optional<OrganizeAction> organizeActionNamed(QStringView name);

// What the dialog notes when it opens; it does not follow later changes.
struct OrganizeChannelSubject {
    LiveOrganizationPtr organization;
    LiveEntryPtr entry;
    QString sourceId;
    ChannelEdits edits;
    QStringList channelKeys; // the entry's channels, in its order
    ChannelDimension dimension = ChannelDimension::genre;
};

// Nothing while the organizer is off or unorganized, without a source, or for a channel
// that no entry holds.
std::optional<OrganizeChannelSubject> organizeSubjectOf(ChannelOrganizer& organizer, const Channel& channel);

// The actions offered, in order: favorite only with a favourite option, move only for an entry
// that is not adult, split only for more than one channel, reset only once an edit touches one
// of its channels.
QList<OrganizeAction> organizeActionsFor(const OrganizeChannelSubject& subject, bool withFavorite);

// The edit of an answered action: `answer` is the new name (rename), the chosen category key
// (move) or the chosen entry's key (merge), ignored otherwise. Nothing for favorite.
std::optional<std::function<ChannelEdits(const ChannelEdits&)>>
organizeEditFor(const OrganizeChannelSubject& subject, OrganizeAction action, const QString& answer = {});

// The move picker's row that asks for a new category's name.
inline const QString organizeNewCategoryMarker = QStringLiteral("\u0000new");

// The questions of the dialog. Each answers nothing when dismissed (or its screen went).
class OrganizeQuestions {
public:
    virtual ~OrganizeQuestions() = default;
    // `favorite`: whether the channel is a favourite now, when the option is offered.
    virtual QCoro::Task<std::optional<OrganizeAction>> chooseAction(OrganizeChannelSubject subject,
                                                                    QList<OrganizeAction> actions,
                                                                    std::optional<bool> favorite) = 0;
    // A category key, or the new-category marker.
    virtual QCoro::Task<std::optional<QString>> chooseCategory(QStringList keys, QString current) = 0;
    // The key of the entry to merge with.
    virtual QCoro::Task<std::optional<QString>> chooseChannel(OrganizeChannelSubject subject) = 0;
    virtual QCoro::Task<std::optional<QString>> askText(QString title, QString fieldLabel, QString initial) = 0;
    // False once the screen that asked is gone: nothing more is asked or edited.
    virtual bool alive() const { return true; }
};

struct OrganizeFavoriteHook {
    bool favorite = false;
    std::function<void()> toggle;
};

// The whole dialog: opens it for the channel, asks what its action needs and applies the edit
// to the source through the organizer. `questions` is only touched while `guard` (the object
// that asks, usually the questions themselves) lives. `l10n` titles the questions.
QCoro::Task<void> organizeChannel(QPointer<QObject> guard, OrganizeQuestions& questions,
                                  QPointer<ChannelOrganizer> organizer, ChannelPtr channel,
                                  std::optional<OrganizeFavoriteHook> favorite, const AppLocalizations* l10n);

// The merge picker's search: each visible entry's display name folded once, matched in the
// organization's order, at most `limit` matches, never the entry being merged. The names are
// folded on a worker (`foldNames`) and handed in with `setFoldedNames`; until then a search
// folds as it goes and stops after 40 ms.
class OrganizeMergeMatcher {
public:
    using FoldedNames = std::shared_ptr<const std::vector<QString>>;

    OrganizeMergeMatcher(LiveOrganizationPtr organization, LiveEntryPtr merging);
    const LiveOrganizationPtr& organization() const { return organization_; }
    static FoldedNames foldNames(const LiveOrganization& organization);
    void setFoldedNames(FoldedNames names);
    bool prepared() const { return ready_ != nullptr; }
    QList<LiveEntryPtr> matches(QStringView query, int limit = 60);

private:
    LiveOrganizationPtr organization_;
    LiveEntryPtr merging_;
    FoldedNames ready_;
    std::vector<QString> folded_; // as far as searches have looked, before the worker's
};
