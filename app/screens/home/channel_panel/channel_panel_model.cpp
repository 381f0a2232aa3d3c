/*
 * Keeps one searchable list of live channels and works out from it, the guide, the window and the
 * clock what the panel shows. Setters skip equal values where they can, store the input and emit
 * changed, the one signal behind the derived properties, which are computed when read rather than
 * stored. A new list or query goes through rebuild, which filters, moves the rows step by step and
 * then refills the grid's separate row model according to body(). Taps turn a row into a channel
 * and hand it to the service callbacks. Most callbacks may be empty, so they are tested before
 * use.
 */
#include "app/screens/home/channel_panel/channel_panel_model.h"

#include "app/screens/home/channel_panel/channel_panel_guide_rows.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/date_formats.h"
#include "app/widgets/epg/epg_grid_controller.h"
#include "core/lists/channel_index.h"
#include "core/lists/channel_list_changes.h"
#include "core/lists/title_matcher.h"
#include "core/models/library_keys.h"
#include "core/models/text_rules.h"

#include <algorithm>
#include <chrono>

namespace {

QString channelPanelTwoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

// The members declared after guideRows_, among them the filter state, are not yet initialized
// while the guide rows object is being constructed, so its constructor can keep the reference to
// this model but must not read rows through it. Both helper objects are children of the model and
// are deleted with it.
ChannelPanelModel::ChannelPanelModel(ChannelPanelServices services, QObject* parent)
    : InPlaceListModel(parent), services_(std::move(services)), gridController_(new EpgGridController(this)),
      guideRows_(new ChannelPanelGuideRows(*this, this))
{
    // start and dayLabel read the grid's visible time, so a scroll of the grid has to reach their
    // bindings through this model's own signal.
    connect(gridController_, &EpgGridController::changed, this, &ChannelPanelModel::changed);
}

ChannelPanelModel::~ChannelPanelModel() = default;

// --- inputs ---

void ChannelPanelModel::setChannels(QList<ChannelPtr> channels, std::shared_ptr<const ChannelIndex> index)
{
    // The old rows are copied out first because filtered_ holds positions in the old list. Once
    // channels_ is replaced, those positions would name other channels or run past the end.
    QList<ChannelPtr> shown = filtered();
    channels_ = std::move(channels);
    index_ = std::move(index);
    rebuild(std::move(shown));
}

void ChannelPanelModel::setGuide(ChannelPanelGuide guide)
{
    guide_ = std::move(guide);
    rebuild();
}

void ChannelPanelModel::setPreferGuide(bool prefer)
{
    if (preferGuide_ == prefer) return;
    preferGuide_ = prefer;
    // The preference can switch guideMode and with it body, which decides whether the grid gets
    // any rows.
    updateGuideRows();
    emit changed();
}

void ChannelPanelModel::setSelected(ChannelPtr selected)
{
    if (selected_ == selected) return;
    selected_ = std::move(selected);
    // The row count is checked because an empty model has no first or last index to report.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    guideRows_->refreshMarks();
    emit changed();
}

void ChannelPanelModel::setDetachedUrls(QSet<QString> urls)
{
    if (detachedUrls_ == urls) return;
    detachedUrls_ = std::move(urls);
    // A detached row shows its own status text and reports neither live nor an event, so those
    // roles change together with the detached one.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {DetachedRole, StatusRole, LiveRole, EventRole});
    guideRows_->refreshMarks();
    emit changed();
}

void ChannelPanelModel::setWindow(qreal width, qreal height)
{
    if (windowWidth_ == width && windowHeight_ == height) return;
    windowWidth_ = width;
    windowHeight_ = height;
    updateGuideRows();
    emit changed();
}

void ChannelPanelModel::setLite(bool lite)
{
    if (lite_ == lite) return;
    lite_ = lite;
    updateGuideRows();
    emit changed();
}

void ChannelPanelModel::setTv(bool tv)
{
    if (tv_ == tv) return;
    tv_ = tv;
    updateGuideRows();
    emit changed();
}

void ChannelPanelModel::setPanelWidth(qreal width)
{
    if (panelWidth_ == width) return;
    // Only toolbarInline depends on this width, not body, so the grid's rows need no update.
    panelWidth_ = width;
    emit changed();
}

void ChannelPanelModel::refresh()
{
    rebuild();
}

void ChannelPanelModel::setQuery(const QString& query)
{
    if (query_ == query) return;
    // The query is kept as typed, while the search uses it trimmed and lower-cased. Going from
    // "News" to "news " therefore changes the property but leaves the rows alone.
    query_ = query;
    rebuild();
}

void ChannelPanelModel::pickGuideMode(bool guide)
{
    // From here on the choice overrides the default in guideMode, though never guideAvailable.
    guideModeChoice_ = guide;
    updateGuideRows();
    emit changed();
}

void ChannelPanelModel::pickSpanHours(int hours)
{
    // Hours outside the offered 4, 8, 12 and 24 are ignored. The span affects times only, not
    // which channels the grid lists, so the rows are not updated.
    if (!spanOptions().contains(hours)) return;
    spanHoursChoice_ = hours;
    emit changed();
}

// A new list or query changes the rows where they stand (channels whose stream stays keep their
// rows, or the rows show the new channels in place), so the items that show them are kept;
// otherwise (the minute tick, a new guide, a favorite) the rows stay and only their fields are
// read again. Either way the list keeps its scroll position.
void ChannelPanelModel::rebuild(std::optional<QList<ChannelPtr>> shown)
{
    const int before = rowCount();
    const QString wanted = lowerCased(QStringView(query_).trimmed());
    // The list counts as the same when its buffer and size are those of the last filtering, so no
    // channels are compared. channels_ holds the old buffer until the new list is in place, so two
    // different non-empty lists cannot share an address here. filteredSize_ starts at -1, which
    // makes the first rebuild count as a change.
    const bool unchanged = wanted == filteredQuery_ && channels_.constData() == filteredData_ &&
                           channels_.size() == filteredSize_;
    if (unchanged) {
        if (before > 0)
            emit dataChanged(index(0), index(before - 1),
                             {StatusRole, LiveRole, EventRole, FavoriteRole, SelectedRole, DetachedRole});
    } else {
        // Without rows handed in, the old ones must be read before refilter overwrites the
        // positions they come from.
        QList<ChannelPtr> rows = shown ? std::move(*shown) : filtered();
        refilter();
        const QList<ChannelPtr> after = filtered();
        const QList<ListChange> steps = channelListChanges(rows, after);
        // From here until the reset, rowCount and channelAt answer from this working copy.
        // filtered_ already describes the new rows: going from three rows to two, a view would
        // otherwise be told of two before the removal was announced.
        changing_ = std::move(rows);
        applyListChangesTo(*changing_, steps, after);
        changing_.reset();
        // Without a role list every field is read again, which also covers rows that kept their
        // place but now show another channel.
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
    }
    // This comes after the filtering because body depends on the number of rows that pass the
    // search.
    updateGuideRows();
    emit changed();
}

void ChannelPanelModel::updateGuideRows()
{
    guideRows_->setRows(body() == Body::grid ? guideRows() : QList<ChannelPtr>());
}

bool ChannelPanelModel::refilter()
{
    // This must stay the same test as in rebuild, which relies on the filter really running when
    // it found a change.
    const QString wanted = lowerCased(QStringView(query_).trimmed());
    if (wanted == filteredQuery_ && channels_.constData() == filteredData_ &&
        channels_.size() == filteredSize_)
        return false;
    filteredQuery_ = wanted;
    filteredData_ = channels_.constData();
    filteredSize_ = channels_.size();
    // The event channel memo compares this number, so each new filtering makes it stale.
    ++filterGeneration_;
    filtered_.clear();
    // With an empty query filtered_ stays empty and readers go straight to channels_, which saves
    // a list of all positions.
    everyChannel_ = wanted.isEmpty();
    if (everyChannel_) return true;
    if (index_) {
        filtered_ = index_->matchPositions(channels_, wanted);
        return true;
    }
    TitleMatcher matcher(wanted);
    for (qsizetype i = 0; i < channels_.size(); ++i) {
        if (matcher.matches(channels_[i]->nameView())) filtered_.append(i);
    }
    return true;
}

// --- derived ---

bool ChannelPanelModel::guideAvailable() const
{
    if (lite_) return false;
    if (tv_) return true;
    // The shorter side decides, so turning the device does not change the answer: 900 by 500 gives
    // 500, under the 600 needed, and so does 500 by 900.
    return std::min(windowWidth_, windowHeight_) >= guideMinSide;
}

bool ChannelPanelModel::guideMode() const
{
    // Availability comes first, then the user's choice. A chosen guide mode also holds while the
    // guide is loading or has failed, and body then shows that state. Without a choice the guide
    // opens only when ready, and one read from channel names also needs preferGuide_.
    if (!guideAvailable()) return false;
    if (guideModeChoice_) return *guideModeChoice_;
    if (guide_.phase != EpgPhase::ready) return false;
    return preferGuide_ || !guide_.fromNames;
}

int ChannelPanelModel::spanHours() const
{
    if (spanHoursChoice_) return *spanHoursChoice_;
    return windowWidth_ >= guideMinSide ? 8 : 4;
}

QDateTime ChannelPanelModel::now() const
{
    return (services_.now ? services_.now() : QDateTime::currentDateTimeUtc()).toUTC();
}

QDateTime ChannelPanelModel::floorToHalfHour(const QDateTime& utc) const
{
    // Rounding is done on the wall clock of the zone, because half hours there need not be half
    // hours in UTC: at an offset of 5:45, local 10:30 is 04:45 UTC. Local 14:50 becomes 14:30 and
    // 14:20 becomes 14:00.
    const QDateTime local = utc.toTimeZone(services_.zone);
    const QTime wall = local.time();
    const QTime floored(wall.hour(), wall.minute() < 30 ? 0 : 30);
    return QDateTime(local.date(), floored, services_.zone).toUTC();
}

QDateTime ChannelPanelModel::rangeStart() const
{
    // Three hours back, then rounded down: at 14:50 the range starts at 11:30 and, 51.5 hours
    // later, ends at 15:00 two days on. The start moves only when the rounded half hour does.
    return floorToHalfHour(now().addSecs(-3 * 3600));
}

QDateTime ChannelPanelModel::rangeEnd() const
{
    return rangeStart().addSecs(rangeSeconds);
}

QDateTime ChannelPanelModel::anchored() const
{
    // Puts the present about a quarter of the way into the visible span. With 8 hours at 14:20,
    // two hours back is 12:20, so the grid opens at 12:00.
    return floorToHalfHour(now().addSecs(-(qint64(spanHours()) * 3600 / 4)));
}

QDateTime ChannelPanelModel::start() const
{
    // Until the grid has a valid visible time, the opening position stands in for it.
    const QDateTime visible = gridController_->visibleStart();
    return visible.isValid() ? visible : anchored();
}

QString ChannelPanelModel::dayLabel() const
{
    const QDateTime local = start().toTimeZone(services_.zone);
    return l10n().commonDayLabel(formatSkeleton(local.date(), local.time(), "EEEE"),
                                 formatSkeleton(local.date(), local.time(), "MMMd"));
}

QString ChannelPanelModel::countText() const
{
    return l10n().homeChannelCount(channelCount());
}

ChannelPanelModel::Body ChannelPanelModel::body() const
{
    // An empty search result wins over every guide state, so a loading or failed guide is not
    // shown when no channel is left.
    if (channelCount() == 0) return Body::noMatches;
    if (!guideMode()) return Body::list;
    switch (guide_.phase) {
    case EpgPhase::idle:
    case EpgPhase::loading:
        return Body::loading;
    case EpgPhase::error:
        return Body::error;
    case EpgPhase::unavailable:
        return Body::unavailable;
    case EpgPhase::ready:
        break;
    }
    // Reached only with a ready guide. One from the listings shows the grid even if its channels
    // have no programmes.
    if (guide_.fromNames && eventChannels().isEmpty()) return Body::noEvents;
    return Body::grid;
}

QString ChannelPanelModel::bodyName() const
{
    switch (body()) {
    case Body::noMatches:
        return QStringLiteral("noMatches");
    case Body::list:
        return QStringLiteral("list");
    case Body::loading:
        return QStringLiteral("loading");
    case Body::error:
        return QStringLiteral("error");
    case Body::unavailable:
        return QStringLiteral("unavailable");
    case Body::noEvents:
        return QStringLiteral("noEvents");
    case Body::grid:
        return QStringLiteral("grid");
    }
    return {};
}

QList<ChannelPtr> ChannelPanelModel::filtered() const
{
    if (everyChannel_) return channels_;
    QList<ChannelPtr> out;
    out.reserve(filtered_.size());
    for (const qsizetype at : filtered_)
        out.append(channels_[at]);
    return out;
}

QList<ChannelPtr> ChannelPanelModel::guideRows() const
{
    return guide_.fromNames ? eventChannels() : filtered();
}

// The result is remembered per guide, filtering and range start, so the minute tick reuses it
// until the range moves on by half an hour. The returned reference points into the memo and is
// valid only until the next recomputation; copy the list to keep it.
const QList<ChannelPtr>& ChannelPanelModel::eventChannels() const
{
    const EpgGuide* guide = guide_.guide.get();
    const QDateTime from = rangeStart();
    if (eventMemo_ && eventMemo_->guide == guide && eventMemo_->filter == filterGeneration_ &&
        eventMemo_->rangeStart == from)
        return eventMemo_->channels;

    EventMemo memo{guide, filterGeneration_, from, {}};
    if (guide) {
        const EpgTime start = EpgTime::fromDateTime(from);
        const EpgTime end = EpgTime::fromDateTime(from.addSecs(rangeSeconds));
        QList<std::pair<EpgTime, ChannelPtr>> found;
        const qsizetype count = channelCount();
        for (qsizetype row = 0; row < count; ++row) {
            const ChannelPtr channel = channelAt(int(row));
            const std::optional<QString> id = guide->resolveChannelId(*channel);
            if (!id) continue;
            const QList<Programme> programmes = guide->between(*id, start, end);
            if (programmes.isEmpty()) continue;
            found.append({programmes.first().start, channel});
        }
        // A stable sort keeps the view's order among channels whose first programmes start at the
        // same time.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        memo.channels.reserve(found.size());
        for (const auto& pair : found)
            memo.channels.append(pair.second);
    }
    eventMemo_ = std::move(memo);
    return eventMemo_->channels;
}

QString ChannelPanelModel::clockText(const QDateTime& time) const
{
    const QTime local = time.toTimeZone(services_.zone).time();
    return channelPanelTwoDigits(local.hour()) + QLatin1Char(':') + channelPanelTwoDigits(local.minute());
}

std::optional<ChannelEventStatus> ChannelPanelModel::eventStatus(const Channel& channel) const
{
    if (!guide_.guide) return std::nullopt;
    const std::optional<QString> id = guide_.guide->resolveChannelId(channel);
    if (!id) return std::nullopt;
    QList<Programme> events = guide_.guide->programmesFor(*id);
    // Only events announced in the channel's name count here; ordinary listings leave the row with
    // its channel number.
    events.removeIf([](const Programme& p) { return !p.fromChannelName; });
    if (events.isEmpty()) return std::nullopt;

    const QDateTime nowTime = now();
    const EpgTime at = EpgTime::fromDateTime(nowTime);
    const AppLocalizations& texts = l10n();
    for (const Programme& event : events) {
        // The start is included and the stop is not: an event from 18:00 to 20:00 is live at 18:00
        // and no longer at 20:00. The whole list is searched for a live event before an upcoming
        // one is considered.
        if (event.start <= at && event.stop > at)
            return ChannelEventStatus{true, texts.guideEventLiveUntil(clockText(event.stop.toDateTime()))};
    }
    for (const Programme& event : events) {
        if (event.start <= at) continue;
        const QDateTime startTime = event.start.toDateTime();
        // Days are compared in the panel's zone, not in UTC. At UTC+2, with now at 20:00 UTC, an
        // event at 22:30 UTC starts at 00:30 local time and so reads as tomorrow.
        const QDate day = startTime.toTimeZone(services_.zone).date();
        const QDate today = nowTime.toTimeZone(services_.zone).date();
        const QString clock = clockText(startTime);
        if (day == today) return ChannelEventStatus{false, texts.guideEventStartsToday(clock)};
        if (day == today.addDays(1)) return ChannelEventStatus{false, texts.guideEventStartsTomorrow(clock)};
        const QDateTime local = startTime.toTimeZone(services_.zone);
        const QString label = texts.commonDayLabel(formatSkeleton(local.date(), local.time(), "EEEE"),
                                                   formatSkeleton(local.date(), local.time(), "MMMd"));
        return ChannelEventStatus{false, texts.guideEventStartsOn(label, clock)};
    }
    // Here every event has started and none is running, so the last one listed gives the end time.
    return ChannelEventStatus{false, texts.guideEventEnded(clockText(events.last().stop.toDateTime()))};
}

// --- taps ---

ChannelPtr ChannelPanelModel::channelAt(int row) const
{
    // Rows come from QML and from model indexes, where an invalid index has row -1. Callers get
    // null for those and must test it.
    if (row < 0 || row >= channelCount()) return nullptr;
    if (changing_) return changing_->at(row);
    return everyChannel_ ? channels_[row] : channels_[filtered_[row]];
}

void ChannelPanelModel::activate(int row)
{
    const ChannelPtr channel = channelAt(row);
    if (!channel || isDetached(*channel) || !services_.select) return;
    services_.select(channel);
}

void ChannelPanelModel::secondaryClick(int row)
{
    const ChannelPtr channel = channelAt(row);
    if (!channel || tv_ || !services_.organize) return;
    services_.organize(channel, true);
}

void ChannelPanelModel::longPress(int row)
{
    const ChannelPtr channel = channelAt(row);
    if (!channel) return;
    // With a TV, holding goes to the favorite action or the organizer's handler. Elsewhere the
    // organizer's own handler runs if it returns one, and otherwise the organize action opens
    // without its favorite entry.
    if (tv_) {
        if (!isDetached(*channel)) holdOk(row);
        return;
    }
    if (!services_.organize) return;
    if (services_.organizeLongPress) {
        if (const auto handler = services_.organizeLongPress(channel)) {
            handler();
            return;
        }
    }
    services_.organize(channel, false);
}

void ChannelPanelModel::holdOk(int row)
{
    const ChannelPtr channel = channelAt(row);
    if (!channel) return;
    if (services_.organizeLongPress) {
        // An empty function returned for this channel means there is no special handler, and the
        // press falls through to the favorite toggle.
        if (const auto handler = services_.organizeLongPress(channel)) {
            handler();
            return;
        }
    }
    if (services_.toggleFavorite) services_.toggleFavorite(channel);
}

void ChannelPanelModel::toggleFavorite(int row)
{
    const ChannelPtr channel = channelAt(row);
    if (!channel || isDetached(*channel) || !services_.toggleFavorite) return;
    services_.toggleFavorite(channel);
    emit dataChanged(index(row), index(row), {FavoriteRole});
}

void ChannelPanelModel::retry()
{
    if (services_.reloadEpg) services_.reloadEpg();
}

void ChannelPanelModel::goNow()
{
    gridController_->goTo(anchored());
}

void ChannelPanelModel::shift(int direction)
{
    const int hours = shiftStepHours();
    // Only the sign of direction matters, and zero counts as forward. With 8 visible hours the
    // step is 4.
    gridController_->shiftBy(std::chrono::hours(direction < 0 ? -hours : hours));
}

void ChannelPanelModel::openReminders()
{
    if (services_.showReminders) services_.showReminders();
}

void ChannelPanelModel::activateGuideRow(int row)
{
    const ChannelPtr channel = guideRows_->at(row);
    if (!channel || isDetached(*channel) || !services_.select) return;
    services_.select(channel);
}

std::optional<Programme> ChannelPanelModel::programmeAt(const ChannelPtr& channel,
                                                        const QDateTime& start) const
{
    if (!channel || !guide_.guide || !start.isValid()) return std::nullopt;
    const std::optional<QString> id = guide_.guide->resolveChannelId(*channel);
    if (!id) return std::nullopt;
    const EpgTime at = EpgTime::fromDateTime(start);
    // The guide is asked for a one-second window at the given start. The equality test then drops
    // a programme that merely runs through that moment.
    for (const Programme& programme :
         guide_.guide->between(*id, at, EpgTime::fromDateTime(start.addSecs(1)))) {
        if (programme.start == at) return programme;
    }
    return std::nullopt;
}

void ChannelPanelModel::programmeTap(int row, const QDateTime& start)
{
    const ChannelPtr channel = guideRows_->at(row);
    if (!channel || isDetached(*channel)) return;
    if (const auto programme = programmeAt(channel, start)) onProgramme(channel, *programme);
}

void ChannelPanelModel::programmeDetails(int row, const QDateTime& start)
{
    const ChannelPtr channel = guideRows_->at(row);
    // Detached channels are let through, unlike in programmeTap: their details can be read, but
    // onDetails passes false for allowWatch. A null channel ends in programmeAt, which then finds
    // nothing.
    if (const auto programme = programmeAt(channel, start)) onDetails(channel, *programme);
}

bool ChannelPanelModel::hasReminderFor(const Channel& channel, const Programme& programme) const
{
    return services_.hasReminder && services_.hasReminder(channel, programme);
}

void ChannelPanelModel::onProgramme(const ChannelPtr& channel, const Programme& programme)
{
    // A programme starting exactly now counts as begun and selects the channel, as does one that
    // has already ended.
    if (programme.start > EpgTime::fromDateTime(now())) {
        onDetails(channel, programme);
        return;
    }
    if (services_.select) services_.select(channel);
}

void ChannelPanelModel::onDetails(const ChannelPtr& channel, const Programme& programme)
{
    if (services_.showProgramme) services_.showProgramme(channel, programme, !isDetached(*channel));
}

// --- model ---

int ChannelPanelModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : channelCount();
}

QVariant ChannelPanelModel::data(const QModelIndex& index, int role) const
{
    const ChannelPtr channel = channelAt(index.row());
    if (!channel) return {};
    switch (role) {
    case NameRole:
        return channel->name();
    case LogoRole:
        return channel->logo().value_or(QString());
    case StatusRole: {
        // The detached text comes first, then an event from the name, then the channel number.
        // EventRole follows the same order, so it is true exactly when the text shown is an
        // event's.
        if (isDetached(*channel)) return l10n().libraryDetached();
        if (const auto status = eventStatus(*channel)) return status->text;
        if (const auto number = channel->number()) return l10n().homeChannelNumber(*number);
        return QString();
    }
    case LiveRole: {
        if (isDetached(*channel)) return false;
        const auto status = eventStatus(*channel);
        return status && status->live;
    }
    case DetachedRole:
        return isDetached(*channel);
    case SelectedRole:
        return selected_ && selected_ == channel;
    case FavoriteRole:
        return services_.isFavorite && services_.isFavorite(*channel);
    case FavoriteKeyRole:
        return QStringLiteral("fav-") + contentKey(*channel);
    case EventRole:
        return !isDetached(*channel) && eventStatus(*channel).has_value();
    }
    return {};
}

QHash<int, QByteArray> ChannelPanelModel::roleNames() const
{
    return {{NameRole, "name"},         {LogoRole, "logo"},
            {StatusRole, "status"},     {LiveRole, "live"},
            {DetachedRole, "detached"}, {SelectedRole, "selected"},
            {FavoriteRole, "favorite"}, {FavoriteKeyRole, "favoriteKey"},
            {EventRole, "hasEvent"}};
}

const AppLocalizations& ChannelPanelModel::l10n() const
{
    return services_.l10n ? services_.l10n() : currentL10n();
}
