#pragma once

#include "app/widgets/epg/epg_grid_layout.h"
#include <QAbstractListModel>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <utility>

// One mark of the guide's time ruler.
struct EpgRulerTick {
    QDateTime time; // UTC
    QString label;  // the local clock time, or the date at local midnight
    bool day = false;
    bool operator==(const EpgRulerTick&) const = default;
};

// The ruler's step: the first of 30 min, 1, 2, 3, 4 and 6 h at least 64 px wide; else 6 h.
qint64 epgRulerStepMs(double pixelsPerMs);
// The ticks over [rangeStart, rangeStart + totalMs): from the first whole step counted from the
// local midnight of rangeStart's day, then every step of absolute time. Without `dated`, the
// midnights' labels are left empty (epgRulerDate writes them).
QList<EpgRulerTick> epgRulerTicks(const QDateTime& rangeStart, qint64 totalMs, double pixelsPerMs,
                                  const QTimeZone& zone, bool dated = true);
// The label of a tick at local midnight: the date in the interface language.
QString epgRulerDate(const QDateTime& local);

// The ruler's ticks for a grid layout, with their content positions. Only the ticks that meet
// the visible window widened by the layout's margin are rows (a 51-hour range at half-hour steps
// has a hundred, a screen shows a dozen): scrolling adds and drops them at the ends.
class EpgRulerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EpgGridLayout* layout READ layout WRITE setLayout NOTIFY layoutChanged)
    // The font of the dates at midnight: a date wider than its step hides the next tick's label.
    Q_PROPERTY(QFont dayFont READ dayFont WRITE setDayFont NOTIFY dayFontChanged)
public:
    enum Role { XRole = Qt::UserRole + 1, LabelRole, DayRole, LabelShownRole };

    // A label stands this far from its mark, and keeps at least `labelSpace` from the next.
    static constexpr qreal labelGap = 5;
    static constexpr qreal labelSpace = 8;

    explicit EpgRulerModel(QObject* parent = nullptr);

    EpgGridLayout* layout() const { return layout_; }
    void setLayout(EpgGridLayout* layout);
    void setZone(const QTimeZone& zone);
    QFont dayFont() const { return dayFont_; }
    void setDayFont(const QFont& font);
    // Whether the label of row `index` shows: not when the date before it runs into it.
    bool labelShown(int index) const;
    // All ticks of the range; rows are ticks()[firstShown(), firstShown() + rowCount()). A
    // midnight's date is written when first asked for (labelOf): the first screen rarely
    // shows one, and the program's first date in this format costs more than all the clock
    // times together.
    const QList<EpgRulerTick>& ticks() const { return ticks_; }
    const QString& labelOf(qsizetype tick) const;
    qsizetype firstShown() const { return first_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void layoutChanged();
    void dayFontChanged();

private:
    void rebuild();
    void followScroll();
    // The ticks whose mark or label meets the visible window widened by the layout's margin.
    std::pair<qsizetype, qsizetype> window() const;
    bool tickLabelShown(qsizetype tick) const;

    QPointer<EpgGridLayout> layout_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    mutable QList<EpgRulerTick> ticks_;
    qsizetype first_ = 0;
    qsizetype shown_ = 0;
    QFont dayFont_;
    qint64 builtStart_ = 0;
    qint64 builtTotal_ = 0;
    double builtScale_ = 0;
    QString builtLanguage_;
    bool builtMirrored_ = false;
};
