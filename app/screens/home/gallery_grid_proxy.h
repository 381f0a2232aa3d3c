#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "app/screens/home/gallery/gallery_grid_search.h"
#include "app/screens/home/gallery/gallery_item.h"

class ChannelIndex;
class GalleryItemListModel;
class GalleryModel;
class HomeController;
Q_MOC_INCLUDE("app/screens/home/home_controller.h")
class MediaInfoController;
Q_MOC_INCLUDE("app/media_info/media_info_controller.h")

// The category grid's search and sort over one view's cards: the view's lazy item list stays
// whole and shared, a search keeps positions of it (capped at searchResultCap), an order keeps
// positions of those, and `shown` is the one model the grid and list read. It also keeps the
// item the information panel describes, found again after every rebuild by its channel URL or
// series title, never by object (items are built afresh every minute).
//
// Fed either by the gallery (`gallery` and `view`, refreshed on every rebuild of its content)
// or, in C++, by setSource (the developer page's sample, tests).
class GalleryGridProxy : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* gallery READ galleryObject WRITE setGalleryObject NOTIFY sourceChanged)
    Q_PROPERTY(int view READ view WRITE setView NOTIFY sourceChanged)
    // As typed: trimmed and lower-cased here; blanks are no query.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // A GalleryGridSort value.
    Q_PROPERTY(int sort READ sortValue WRITE setSortValue NOTIFY sortChanged)

    Q_PROPERTY(QObject* shown READ shownObject CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY shownChanged)
    Q_PROPERTY(bool capped READ capped NOTIFY shownChanged)
    // Every card takes the first shown item's shape.
    Q_PROPERTY(bool poster READ poster NOTIFY shownChanged)
    // The text in place of an empty body: the no-match text while a query finds nothing in a
    // view that has items, else the view's empty text.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY sourceChanged)
    Q_PROPERTY(QString viewId READ viewId NOTIFY sourceChanged)
    // The GalleryGridSort values the sort menu offers.
    Q_PROPERTY(QVariantList sortOrders READ sortOrders NOTIFY sourceChanged)

    Q_PROPERTY(int infoRow READ infoRow NOTIFY infoChanged)
    // "none", "plain" (a live channel, or a series without episodes) or "vod".
    Q_PROPERTY(QString infoKind READ infoKind NOTIFY infoChanged)
    // The movie, or the series' first episode (a channelRef).
    Q_PROPERTY(QVariant infoEntry READ infoEntry NOTIFY infoChanged)
    Q_PROPERTY(bool infoSeries READ infoSeries NOTIFY infoChanged)
    Q_PROPERTY(QString infoTitle READ infoTitle NOTIFY infoChanged)
    Q_PROPERTY(QString infoGroup READ infoGroup NOTIFY infoChanged)
    Q_PROPERTY(QString infoLogo READ infoLogo NOTIFY infoChanged)
    // For the on-demand pane: the home's state and its media details, when fed by the gallery.
    Q_PROPERTY(HomeController* home READ homeObject NOTIFY sourceChanged)
    Q_PROPERTY(MediaInfoController* mediaInfo READ mediaInfoObject NOTIFY sourceChanged)

public:
    // A grid over given cards.
    struct Source {
        GalleryItems items;
        std::shared_ptr<const ChannelIndex> index;
        QString title;
        QString viewId;
        QString emptyText;
        QString noMatchText;
        bool offerRecent = false;
        bool offerRating = false;
        GalleryGridKeys keys;
    };

    explicit GalleryGridProxy(QObject* parent = nullptr);
    ~GalleryGridProxy() override;

    QObject* galleryObject() const;
    void setGalleryObject(QObject* gallery);
    int view() const { return view_; }
    void setView(int view);
    void setSource(Source source);
    const Source& source() const { return source_; }

    QString query() const { return query_; }
    void setQuery(const QString& query);
    GalleryGridSort sort() const { return sort_; }
    int sortValue() const { return int(sort_); }
    void setSort(GalleryGridSort sort);
    void setSortValue(int sort) { setSort(GalleryGridSort(sort)); }

    GalleryItemListModel& shownModel() const { return *shown_; }
    QObject* shownObject() const;
    const GalleryItems& shownItems() const;
    int count() const;
    bool capped() const { return capped_; }
    bool poster() const;
    QString emptyText() const;
    QString title() const { return source_.title; }
    QString viewId() const { return source_.viewId; }
    QVariantList sortOrders() const;
    // Searches run since the proxy was made (the memo keeps rebuilds from searching again).
    int searchesRun() const { return searches_; }

    int infoRow() const { return infoRow_; }
    GalleryItemPtr infoItem() const { return infoItem_; }
    QString infoKind() const;
    QVariant infoEntry() const;
    bool infoSeries() const;
    QString infoTitle() const;
    QString infoGroup() const;
    QString infoLogo() const;
    HomeController* homeObject() const;
    MediaInfoController* mediaInfoObject() const;

    // The item at a shown row takes the focus (and the information panel).
    Q_INVOKABLE void focusRow(int row);
    // Opens a shown row with the shown list (searched and sorted): a movie or a series opens its
    // detail page (answers true), anything else plays with the list's live channels as the zap
    // list.
    Q_INVOKABLE bool open(int row);
    Q_INVOKABLE void toggleFavorite(int row);
    // The organize dialog of a shown live channel, with its favorite action.
    Q_INVOKABLE void organize(int row);
    // {compact, keyboardUp, info, titleRow, closeButton} of galleryGridLayout.
    Q_INVOKABLE QVariantMap layout(bool tv, qreal availableHeight, qreal windowWidth, qreal bottomInset,
                                   bool searching, bool hasInfoItem) const;

signals:
    void sourceChanged();
    void queryChanged();
    void sortChanged();
    void shownChanged();
    void infoChanged();
    // A row was opened without a gallery behind the grid (the developer page).
    void opened(int row);

private:
    struct SearchMemo {
        QString query;
        const void* list = nullptr;
        qsizetype size = -1;
        SearchResult<qsizetype> result;
    };
    struct SortMemo {
        GalleryGridSort sort = GalleryGridSort::original;
        QString query;
        const void* list = nullptr;
        qsizetype size = -1;
        std::optional<QList<qsizetype>> order;
    };

    void refreshFromGallery();
    void refresh();
    // The focused item's row in the shown list, -1 when it is not there.
    int findFocused() const;
    void placeInfo();
    void setInfo(int row);
    const void* listIdentity() const;

    QPointer<GalleryModel> gallery_;
    int view_ = 0;
    Source source_;
    QString query_;
    QString needle_; // trimmed and lower-cased
    GalleryGridSort sort_ = GalleryGridSort::original;
    std::unique_ptr<GalleryItemListModel> shown_;
    bool capped_ = false;
    std::optional<SearchMemo> searchMemo_;
    std::optional<SortMemo> sortMemo_;
    int searches_ = 0;
    // The focused item: a live channel, movie or episode by URL, a series by title.
    struct Focus {
        ChannelPtr entry;
        QString url;
        std::optional<QString> series;
    } focus_;
    int infoRow_ = -1;
    GalleryItemPtr infoItem_;
};
