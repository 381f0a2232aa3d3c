#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/screens/home/gallery/gallery_item.h"
#include "app/screens/home/home_view.h"
#include "app/widgets/in_place_list_model.h"
#include "core/library/continue_watching.h"
#include "core/lists/channel_index.h"
#include "core/lists/xtream_categories.h"

class GalleryItemListModel;
Q_MOC_INCLUDE("app/screens/home/gallery/gallery_item_list_model.h")
class HomeController;
class HomeViewsModel;

// One shelf: its title, its cards and the view its see-all action opens (none for continue
// watching and the history rows), and what finds it again across rebuilds: its view's id, or
// another of its own ("" : its title).
struct GalleryRow {
    QString label;
    GalleryItems items;
    std::optional<int> view;
    QString id;
};

struct GalleryContent {
    std::optional<GalleryRow> featured;
    QList<GalleryRow> rows;
};

// The shelves of a gallery page as a model: label, view (-1 for none) and the cards' model.
// A rebuild changes the shelves where they stand: one whose id stays keeps its row and its cards'
// model (so the item that shows it), and takes its new fields and cards; the shelves the page
// shows at once, the others a shelf per turn of the event loop after (a later organization
// changes nearly every card, more than a frame's time when all at once).
class GalleryRowsModel : public InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the gallery")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { labelRole = Qt::UserRole + 1, viewRole, itemsRole, posterRole };

    explicit GalleryRowsModel(QObject* parent = nullptr);
    ~GalleryRowsModel() override;

    void setRows(QList<GalleryRow> rows);
    int count() const { return int(rows_.size()); }
    const QList<GalleryRow>& rows() const { return rows_; }
    GalleryItemListModel* itemsAt(int row) const;
    // The rows the page shows now (-1: not known, taken as all).
    Q_INVOKABLE void setShownRows(int first, int last);
    int firstShown() const { return firstShown_; }
    int lastShown() const { return lastShown_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<GalleryRow> rows_;
    // One per row, null until asked for.
    mutable QList<GalleryItemListModel*> models_;
    // Those of the shelves that went: their items may still be shown until the view lets them
    // go, so they are deleted at the next change.
    QList<GalleryItemListModel*> retired_;
    int firstShown_ = -1;
    int lastShown_ = -1;
    // Rows that took new fields or cards the item showing them is not told of yet (out of sight),
    // with whether their fields changed.
    QMap<qsizetype, bool> pending_;
    bool pendingQueued_ = false;

    bool shown(qsizetype row) const;
    void applyPending(qsizetype row);
    void applyAllPending();
    void applyNextPending();
};

// What the gallery view shows, whatever its layout: cards built from entries, series and
// continue-watching items; the front page's featured row and shelves; the history page's rows;
// opening a card; favorites of cards; similar titles; and what the panel's data allows.
class GalleryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home views")
    Q_PROPERTY(GalleryItemListModel* featured READ featuredObject CONSTANT)
    Q_PROPERTY(bool hasFeatured READ hasFeatured NOTIFY contentChanged)
    Q_PROPERTY(QString featuredLabel READ featuredLabel NOTIFY contentChanged)
    Q_PROPERTY(GalleryItemListModel* featuredPages READ featuredPagesObject CONSTANT)
    Q_PROPERTY(GalleryRowsModel* rows READ rowsObject CONSTANT)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(int allView READ allView NOTIFY contentChanged)
    Q_PROPERTY(bool panelHasRatings READ panelHasRatings NOTIFY contentChanged)
    Q_PROPERTY(bool panelHasAdded READ panelHasAdded NOTIFY contentChanged)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY detailChanged)

public:
    GalleryModel(HomeViewsModel& views, QObject* parent = nullptr);
    ~GalleryModel() override;

    HomeController& home() const;

    // --- cards ---
    GalleryItemPtr itemOfChannel(const ChannelPtr& channel) const;
    GalleryItemPtr itemOfShow(const SeriesPtr& series,
                              const std::optional<XtreamCategories>& categories) const;
    GalleryItemPtr itemOfContinue(const ContinueItem& entry) const;
    // A view's cards, built as they are read; at most `limit` of them.
    GalleryItems itemsOfView(const HomeView& view, std::optional<int> limit = std::nullopt) const;

    // --- pages ---
    GalleryContent galleryContent(const QList<HomeView>& views,
                                  const std::shared_ptr<ChannelIndex>& index) const;
    QList<GalleryRow> historyRows(const ChannelIndex& index) const;
    // Rebuilds the front page's models from the home's current views.
    void rebuild();
    GalleryItemListModel& featured() const { return *featured_; }
    GalleryRowsModel& rows() const { return *rows_; }
    GalleryItemListModel* featuredObject() const;
    // The carousel's pages: the featured row's first 6 cards, the same items as its first rows.
    GalleryItemListModel& featuredPages() const { return *featuredPages_; }
    GalleryItemListModel* featuredPagesObject() const;
    // One {label, view} per shelf that opens a view, in shelf order.
    QVariantList chips() const;
    // The tab's first all view, or -1.
    int allView() const { return allView_; }
    GalleryRowsModel* rowsObject() const;
    bool hasFeatured() const { return featuredRow_.has_value(); }
    QString featuredLabel() const { return featuredRow_ ? featuredRow_->label : QString(); }
    const std::optional<GalleryRow>& featuredRow() const { return featuredRow_; }

    // --- actions ---
    // A series or a movie opens its detail page; a live channel or an episode plays, with the
    // list's live channels as the zap list, through the home's selection routine.
    void openGalleryItem(const GalleryItemPtr& item, const GalleryItems& list);
    const GalleryItemPtr& detailItem() const { return detailItem_; }
    bool hasDetail() const { return detailItem_ != nullptr; }
    Q_INVOKABLE void closeDetail();
    void toggleFavoriteItem(const GalleryItemPtr& item);
    // The organize dialog of a live channel, with its favorite action; nothing for others.
    void organizeItem(const GalleryItemPtr& item);
    bool isFavoriteItem(const GalleryItemPtr& item) const;
    QList<GalleryItemPtr> similarItems(const GalleryItemPtr& item) const;
    void warmSimilar(const GalleryItemPtr& item);
    bool panelHasRatings() const;
    bool panelHasAdded() const;

    // QML: the card at a row of a cards model.
    Q_INVOKABLE void open(QObject* list, int row);
    Q_INVOKABLE void toggleFavorite(QObject* list, int row);
    Q_INVOKABLE void organize(QObject* list, int row);
    Q_INVOKABLE bool isFavorite(QObject* list, int row) const;

signals:
    void contentChanged();
    // Only when the chips differ: a page makes its chips again at each.
    void chipsChanged();
    void detailChanged();

private:
    HomeViewsModel& views_;
    std::unique_ptr<GalleryItemListModel> featured_;
    std::unique_ptr<GalleryItemListModel> featuredPages_;
    int allView_ = -1;
    std::unique_ptr<GalleryRowsModel> rows_;
    std::optional<GalleryRow> featuredRow_;
    GalleryItemPtr detailItem_;
    QString detailSource_;
    // Whether the last chips are those of the shelves.
    bool chipsCurrent() const;
    // The last chips and the shelves they came from.
    mutable QVariantList chips_;
    mutable std::optional<QList<std::pair<QString, int>>> chipsOf_; // title and view (-1 none)
};
