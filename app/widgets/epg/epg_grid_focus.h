#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_grid_rows.h"
#include "app/widgets/epg/epg_row_programmes.h"

// Where the keyboard stands in the guide grid: a row, and in it a programme (by its start) or
// the channel cell. Moves follow time: later and earlier go to the neighbouring programme of
// the row, earlier from the row's first programme to the channel cell; up and down go to the
// programme of the other row under the same time. A move brings its target into view.
class EpgGridFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EpgGridLayout* layout READ layout WRITE setLayout NOTIFY changed)
    Q_PROPERTY(EpgGridRows* rows READ rows WRITE setRows NOTIFY changed)
    Q_PROPERTY(QVariant guide READ guide WRITE setGuide NOTIFY changed)
    Q_PROPERTY(int row READ row NOTIFY changed)
    // UTC; invalid while the channel cell has the focus.
    Q_PROPERTY(QDateTime start READ start NOTIFY changed)
    Q_PROPERTY(bool onChannel READ onChannel NOTIFY changed)

public:
    explicit EpgGridFocus(QObject* parent = nullptr);

    EpgGridLayout* layout() const { return layout_; }
    void setLayout(EpgGridLayout* layout) { layout_ = layout; }
    EpgGridRows* rows() const { return rows_; }
    void setRows(EpgGridRows* rows) { rows_ = rows; }
    QVariant guide() const { return QVariant::fromValue(guide_); }
    void setGuide(const QVariant& guide) { guide_ = guide.value<EpgGuidePtr>(); }
    void setGuide(EpgGuidePtr guide) { guide_ = std::move(guide); }
    int row() const { return row_; }
    QDateTime start() const { return start_; }
    bool onChannel() const { return !start_.isValid(); }

    // Takes the focus into the grid: the current row (the first one at first), at the
    // programme under the left edge's time; or, once, at the programme `hold` kept.
    Q_INVOKABLE void enter();
    // Stands on the row's programme that starts at `start` (a tapped or opened one), and keeps
    // it for the next `enter`: the focus comes back to it when a dialog it opened closes.
    Q_INVOKABLE void hold(int row, const QDateTime& start);
    // By whole steps: `later` +1 / -1 along time, `down` +1 / -1 across rows. False when the
    // move leaves the grid (up from the first row, down from the last, earlier from a cell).
    Q_INVOKABLE bool move(int later, int down);

signals:
    void changed();
    // The list should bring this row into view.
    void revealRow(int row);

private:
    const QList<Programme>& programmesOf(int row);
    // The row's programme under `time`, else the nearest one after it, else the last before it.
    std::optional<Programme> under(int row, EpgTime time);
    EpgTime leftEdge() const;
    void focus(int row, const std::optional<Programme>& programme);

    QPointer<EpgGridLayout> layout_;
    QPointer<EpgGridRows> rows_;
    EpgGuidePtr guide_;
    int row_ = 0;
    QDateTime start_;
    bool held_ = false;
    EpgRowProgrammes programmes_;
};
