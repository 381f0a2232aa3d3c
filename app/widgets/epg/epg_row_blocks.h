#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_grid_rows.h"
#include "app/widgets/epg/epg_row_programmes.h"

// The programme blocks of one grid row: those that meet the visible window widened by a
// quarter viewport on each side. Scrolling slides that list: blocks that come within the margin
// are added at its ends and those past it leave, so a scroll step costs the few blocks that
// crossed the margin, never the whole row. A new row
// (a reused delegate), guide, minute or scale updates the blocks in place. Each block also
// carries where it is drawn on the track, clipped at the channel column (EpgGridLayout::
// placeBlock): only blocks whose place changed are reported as the timeline moves.
//
// The model's rows are slots, one delegate each: a block keeps its slot while it stays on the
// list, a block coming in takes a slot another one left, and a freed slot shows nothing. Slots
// are added only when more blocks show at once than there are slots, and dropped only when the
// row is built anew with far fewer blocks, so scrolling makes and drops no delegates and reusing
// the row for another channel seldom does. Made from QML, the row builds its blocks once all its
// inputs are set, not once per input.
class EpgRowBlocks : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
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
        TipRole,
        PlaceXRole,
        PlaceWidthRole,
        DetailRole
    };

    struct Block {
        qreal left = 0;
        qreal right = 0;
        Programme programme;
        bool live = false;
        bool reminder = false;
        // Where it is drawn on the track and how much it shows (EpgGridLayout::blockDetail).
        qreal placeX = 0;
        qreal placeWidth = 0;
        int detail = 0;
    };

    // The detail from which a block shows its time range ("times" is empty below it).
    static constexpr int timesDetail = 3;
    // The margin either side of the visible window, as a share of the viewport: blocks are made
    // just before they scroll in, not a whole screen ahead (that tripled the blocks each row
    // made, its memory and the first frame).
    static constexpr qreal marginShare = 0.25;
    // The free slots a row keeps when it is built anew with fewer blocks.
    static constexpr int spareSlots = 4;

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
    // The blocks in time order, and the slot (model row) each shows in.
    const QList<Block>& blocks() const { return blocks_; }
    const QList<int>& slotsOfBlocks() const { return slotOf_; }
    // How often the row's blocks were made anew (a new row, guide, minute or scale).
    int rebuilds() const { return rebuilds_; }
    // How many blocks came onto the list in all, for tests of the scroll margin.
    int added() const { return added_; }

    // The tooltip of the block in `slot`: read when the pointer rests on it, not per block.
    Q_INVOKABLE QString tipAt(int slot) const;

    void classBegin() override;
    void componentComplete() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void inputsChanged();
    void blocksChanged();

private:
    // A programme of the row that can be drawn, at its content positions.
    struct Candidate {
        qreal left = 0;
        qreal right = 0;
        qsizetype programme = 0;
    };

    void rebuild();
    void build();
    void followScroll();
    // The margin either side of the visible window, none while the layout defers it.
    qreal margin() const;
    // The candidates that meet the visible window widened by `margin` on each side.
    std::pair<qsizetype, qsizetype> window(qreal margin) const;
    Block blockAt(qsizetype candidate) const;
    void place(Block& block) const;
    // Shows candidates_[begin, end) in the slots of the blocks shown so far, in order, then in
    // free slots, adding slots only when none is free.
    void replaceBlocks(qsizetype begin, qsizetype end);
    void insertBlocks(qsizetype at, qsizetype from, qsizetype to);
    void removeBlocks(qsizetype from, qsizetype to);
    // Gives the blocks without a slot (-1 in slotOf_) free ones, then reports every slot whose
    // content differs from what it showed before: `blocksBefore` in the slots `inSlotBefore`.
    void settleSlots(const QList<Block>& blocksBefore, const QList<int>& inSlotBefore);
    void updatePlaces();

    QPointer<EpgGridLayout> layout_;
    QPointer<EpgGridRows> rows_;
    int row_ = -1;
    EpgGuidePtr guide_;
    QDateTime now_;

    EpgRowProgrammes programmes_;
    ChannelPtr channel_;
    EpgTime nowTime_;
    QList<Candidate> candidates_;
    // blocks_ are candidates_[first_, first_ + blocks_.size()).
    qsizetype first_ = 0;
    QList<Block> blocks_;
    // The slot of each block, and the block in each slot (-1 when free); slotCount_ is what the
    // views know of.
    QList<int> slotOf_;
    QList<int> inSlot_;
    int slotCount_ = 0;
    // Set while QML sets the inputs one by one: the row is built once they are all in.
    bool building_ = false;
    bool hasProgrammes_ = false;
    QString logoUrl_;
    int rebuilds_ = 0;
    int added_ = 0;
};
