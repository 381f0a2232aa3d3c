#pragma once

#include "app/widgets/epg/epg_grid_layout.h"
#include <QAbstractListModel>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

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
// local midnight of rangeStart's day, then every step of absolute time.
QList<EpgRulerTick> epgRulerTicks(const QDateTime& rangeStart, qint64 totalMs, double pixelsPerMs,
                                  const QTimeZone& zone);

// The ruler's ticks for a grid layout, with their content positions.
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
    // Whether the label of tick `index` shows: not when the date before it runs into it.
    bool labelShown(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void layoutChanged();
    void dayFontChanged();

private:
    void rebuild();

    QPointer<EpgGridLayout> layout_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    QList<EpgRulerTick> ticks_;
    QFont dayFont_;
    qint64 builtStart_ = 0;
    qint64 builtTotal_ = 0;
    double builtScale_ = 0;
    QString builtLanguage_;
    bool builtMirrored_ = false;
};
