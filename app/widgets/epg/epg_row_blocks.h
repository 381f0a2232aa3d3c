#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_grid_rows.h"
#include "app/widgets/epg/epg_row_programmes.h"

// The programme blocks of one grid row: those that meet the visible window widened by one
// viewport on each side, remade when scrolling leaves that margin or when the guide, the row,
// the time or the scale change. Positions are content positions of the unclipped block; the
// grid clips them at the channel column as it scrolls (EpgGridLayout::placeBlock).
class EpgRowBlocks : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EpgGridLayout* layout READ layout WRITE setLayout NOTIFY inputsChanged)
    Q_PROPERTY(EpgGridRows* rows READ rows WRITE setRows NOTIFY inputsChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY inputsChanged)
    Q_PROPERTY(QVariant guide READ guide WRITE setGuide NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY inputsChanged)
    Q_PROPERTY(bool hasProgrammes READ hasProgrammes NOTIFY blocksChanged)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY blocksChanged)

public:
    enum Role {
        LeftRole = Qt::UserRole + 1,
        RightRole,
        TitleRole,
        TimesRole,
        StartRole,
        LiveRole,
        ReminderRole,
        TipRole
    };

    struct Block {
        qreal left = 0;
        qreal right = 0;
        Programme programme;
        bool live = false;
        bool reminder = false;
    };

    explicit EpgRowBlocks(QObject* parent = nullptr);

    EpgGridLayout* layout() const { return layout_; }
    void setLayout(EpgGridLayout* layout);
    EpgGridRows* rows() const { return rows_; }
    void setRows(EpgGridRows* rows);
    int row() const { return row_; }
    void setRow(int row);
    QVariant guide() const { return QVariant::fromValue(guide_); }
    void setGuide(const QVariant& guide);
    void setGuide(EpgGuidePtr guide);
    QDateTime now() const { return now_; }
    void setNow(const QDateTime& now);

    bool hasProgrammes() const { return hasProgrammes_; }
    QString logoUrl() const { return logoUrl_; }
    const QList<Block>& blocks() const { return blocks_; }
    // How often the blocks were made, for tests of the scroll margin.
    int rebuilds() const { return rebuilds_; }
    // How often the whole list was replaced rather than slid.
    int resets() const { return resets_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void inputsChanged();
    void blocksChanged();

private:
    void rebuild();
    void remake(bool scrolled);
    void slideTo(QList<Block> blocks);
    void followScroll();

    QPointer<EpgGridLayout> layout_;
    QPointer<EpgGridRows> rows_;
    int row_ = -1;
    EpgGuidePtr guide_;
    QDateTime now_;

    EpgRowProgrammes programmes_;
    QList<Block> blocks_;
    qreal builtFrom_ = 0;
    qreal builtTo_ = 0;
    bool hasProgrammes_ = false;
    QString logoUrl_;
    int rebuilds_ = 0;
    int resets_ = 0;
};
