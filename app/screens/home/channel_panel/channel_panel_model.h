#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/loading/playlist_phase.h"
#include "app/widgets/epg/epg_grid_controller.h"
#include "app/widgets/in_place_list_model.h"
#include "core/epg/epg_guide.h"
#include "core/epg/programme.h"
#include "core/models/channel.h"

class AppLocalizations;
class ChannelIndex;
class ChannelPanelGuideRows;

// What the panel reads of the guide at each build.
struct ChannelPanelGuide {
    EpgGuidePtr guide;
    EpgPhase phase = EpgPhase::idle;
    bool fromNames = false;  // every programme was read from a channel name
    bool refreshing = false; // a newer guide is being fetched behind the shown one
};

// The status line of a list row about events announced in the channel's name.
struct ChannelEventStatus {
    bool live = false;
    QString text;
    bool operator==(const ChannelEventStatus&) const = default;
};

// Everything the panel does to the rest of the program goes through these.
struct ChannelPanelServices {
    std::function<QDateTime()> now; // none: the system clock
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::function<const AppLocalizations&()> l10n; // none: the process's interface language
    std::function<void(const ChannelPtr&)> select;
    std::function<bool(const Channel&)> isFavorite;
    std::function<void(const ChannelPtr&)> toggleFavorite;
    // The home's organize action; none while the organizer is off.
    std::function<void(const ChannelPtr&, bool withFavorite)> organize;
    // The organize scope's own long-press handler for a channel; touch platforms only.
    std::function<std::function<void()>(const ChannelPtr&)> organizeLongPress;
    std::function<void()> reloadEpg;
    std::function<void(const ChannelPtr&, const Programme&, bool allowWatch)> showProgramme;
    std::function<void()> showReminders;
    // Whether a reminder is set for a programme of a channel; none: no reminders.
    std::function<bool(const Channel&, const Programme&)> hasReminder;
};

// The channel panel of one live view: the search over the view's channels, whether the guide
// mode is offered and on, the span of time the guide covers and where it opens, the channels
// a guide read from channel names lists, the rows' event status lines, and the taps. The rows
// of the model are the channels that pass the search. Everything runs on the UI thread.
class ChannelPanelModel : public InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen for each live view")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool guideAvailable READ guideAvailable NOTIFY changed)
    Q_PROPERTY(bool guideMode READ guideMode WRITE pickGuideMode NOTIFY changed)
    Q_PROPERTY(int spanHours READ spanHours WRITE pickSpanHours NOTIFY changed)
    Q_PROPERTY(QList<int> spanOptions READ spanOptions CONSTANT)
    Q_PROPERTY(qreal panelWidth READ panelWidth WRITE setPanelWidth NOTIFY changed)
    Q_PROPERTY(bool toolbarInline READ toolbarInline NOTIFY changed)
    Q_PROPERTY(bool derivedNote READ derivedNote NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString body READ bodyName NOTIFY changed)
    Q_PROPERTY(QDateTime rangeStart READ rangeStart NOTIFY changed)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd NOTIFY changed)
    Q_PROPERTY(QDateTime anchored READ anchored NOTIFY changed)
    Q_PROPERTY(QDateTime start READ start NOTIFY changed)
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY changed)
    Q_PROPERTY(EpgGridController* gridController READ gridController CONSTANT)
    // What the guide grid is handed: its rows, the guide, now, the span and the pop-out set.
    Q_PROPERTY(ChannelPanelGuideRows* guideRows READ guideRowsModel CONSTANT)
    Q_PROPERTY(QVariant guide READ guideValue NOTIFY changed)
    Q_PROPERTY(QDateTime now READ now NOTIFY changed)
    // A double: the tools that read QML know no 64-bit integer type.
    Q_PROPERTY(double spanMs READ spanMsValue NOTIFY changed)
    Q_PROPERTY(QStringList detachedUrls READ detachedList NOTIFY changed)
    Q_PROPERTY(QString selectedUrl READ selectedUrl NOTIFY changed)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        LogoRole,
        StatusRole,
        LiveRole,
        DetachedRole,
        SelectedRole,
        FavoriteRole,
        FavoriteKeyRole,
        EventRole, // the status line is an event's, not the channel number
    };
    Q_ENUM(Role)

    // What fills the panel under its toolbar rows.
    enum class Body { noMatches, list, loading, error, unavailable, noEvents, grid };

    static constexpr qreal inlineToolbarWidth = 760;
    static constexpr qreal guideMinSide = 600;
    static constexpr qint64 rangeSeconds = 185'400; // 51 h 30 min

    explicit ChannelPanelModel(ChannelPanelServices services, QObject* parent = nullptr);
    ~ChannelPanelModel() override;

    // --- inputs, set by the home screen at each build ---
    // The view's channels in display order; the index, when it holds the list, lends its
    // lower-cased titles to the search.
    void setChannels(QList<ChannelPtr> channels, std::shared_ptr<const ChannelIndex> index = nullptr);
    void setGuide(ChannelPanelGuide guide);
    void setPreferGuide(bool prefer);
    void setSelected(ChannelPtr selected);
    void setDetachedUrls(QSet<QString> urls);
    void setWindow(qreal width, qreal height);
    void setLite(bool lite);
    void setTv(bool tv);
    void setPanelWidth(qreal width);
    qreal panelWidth() const { return panelWidth_; }
    // The minute tick: times and status lines follow the clock.
    void refresh();

    // --- state ---
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    void pickGuideMode(bool guide);
    void pickSpanHours(int hours);

    // --- derived ---
    bool guideAvailable() const;
    bool guideMode() const;
    int spanHours() const;
    static QList<int> spanOptions() { return {4, 8, 12, 24}; }
    // Earlier and Later move by half the visible hours.
    int shiftStepHours() const { return spanHours() / 2; }
    QDateTime now() const;
    qint64 spanMs() const { return qint64(spanHours()) * 3'600'000; }
    double spanMsValue() const { return double(spanMs()); }
    QDateTime rangeStart() const;
    QDateTime rangeEnd() const;
    QDateTime anchored() const;
    QDateTime start() const;
    QString dayLabel() const;
    bool toolbarInline() const { return guideMode() && panelWidth_ >= inlineToolbarWidth; }
    bool derivedNote() const { return guideMode() && guide_.phase == EpgPhase::ready && guide_.fromNames; }
    bool refreshing() const { return guideMode() && guide_.refreshing; }
    int channelCount() const
    {
        if (changing_) return int(changing_->size());
        return int(everyChannel_ ? channels_.size() : filtered_.size());
    }
    QString countText() const;
    Body body() const;
    QString bodyName() const;

    // The channels that pass the search, in the view's order.
    QList<ChannelPtr> filtered() const;
    // The grid's rows: the event channels with a guide read from names, else the filtered ones.
    QList<ChannelPtr> guideRows() const;
    // The filtered channels with programmes in the range, by their first such programme.
    const QList<ChannelPtr>& eventChannels() const;
    std::optional<ChannelEventStatus> eventStatus(const Channel& channel) const;
    bool isDetached(const Channel& channel) const { return detachedUrls_.contains(channel.url()); }

    // --- taps ---
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void secondaryClick(int row);
    Q_INVOKABLE void longPress(int row);
    Q_INVOKABLE void holdOk(int row);
    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void goNow();
    Q_INVOKABLE void shift(int direction);
    Q_INVOKABLE void openReminders();
    // A tap on a programme block: one still to come opens its details, others play.
    void onProgramme(const ChannelPtr& channel, const Programme& programme);
    void onDetails(const ChannelPtr& channel, const Programme& programme);

    // The grid's taps, by guide row and the programme's start (UTC).
    Q_INVOKABLE void activateGuideRow(int row);
    Q_INVOKABLE void programmeTap(int row, const QDateTime& start);
    Q_INVOKABLE void programmeDetails(int row, const QDateTime& start);
    bool hasReminderFor(const Channel& channel, const Programme& programme) const;

    EpgGridController* gridController() const { return gridController_; }
    ChannelPanelGuideRows* guideRowsModel() const { return guideRows_; }
    QVariant guideValue() const { return QVariant::fromValue(guide_.guide); }
    QStringList detachedList() const { return QStringList(detachedUrls_.begin(), detachedUrls_.end()); }
    QString selectedUrl() const { return selected_ ? selected_->url() : QString(); }
    bool isSelected(const Channel& channel) const { return selected_.get() == &channel; }

    // --- model ---
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changed();

private:
    ChannelPtr channelAt(int row) const;
    const AppLocalizations& l10n() const;
    QDateTime floorToHalfHour(const QDateTime& utc) const;
    QString clockText(const QDateTime& time) const;
    // Runs the search again when the query or the list object changed; true when it ran.
    bool refilter();
    // `shown`: the rows before, when the list they came from is gone already.
    void rebuild(std::optional<QList<ChannelPtr>> shown = std::nullopt);
    // The grid's rows follow the body; kept empty unless the grid shows.
    void updateGuideRows();
    std::optional<Programme> programmeAt(const ChannelPtr& channel, const QDateTime& start) const;

    ChannelPanelServices services_;
    QList<ChannelPtr> channels_;
    std::shared_ptr<const ChannelIndex> index_;
    ChannelPanelGuide guide_;
    bool preferGuide_ = false;
    ChannelPtr selected_;
    QSet<QString> detachedUrls_;
    qreal windowWidth_ = 1280;
    qreal windowHeight_ = 800;
    qreal panelWidth_ = 0;
    bool lite_ = false;
    bool tv_ = false;

    QString query_;
    std::optional<bool> guideModeChoice_;
    std::optional<int> spanHoursChoice_;
    EpgGridController* gridController_;
    ChannelPanelGuideRows* guideRows_;

    QList<qsizetype> filtered_; // positions in channels_
    bool everyChannel_ = true;  // the query is empty: filtered_ is every position
    QString filteredQuery_;
    const ChannelPtr* filteredData_ = nullptr;
    qsizetype filteredSize_ = -1;
    quint64 filterGeneration_ = 0;
    // While the rows change step by step, the rows as they stand.
    std::optional<QList<ChannelPtr>> changing_;

    struct EventMemo {
        const EpgGuide* guide = nullptr;
        quint64 filter = 0;
        QDateTime rangeStart;
        QList<ChannelPtr> channels;
    };
    mutable std::optional<EventMemo> eventMemo_;
};
