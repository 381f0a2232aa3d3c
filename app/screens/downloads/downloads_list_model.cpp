/*
 * Mirrors a controller's records as a flat list of rows matched by record id. Each row holds the
 * shared record, the facts last seen and the view built from them, and data() answers from these.
 * The controller's changed signal leads to refresh(), which removes, updates and inserts single
 * rows; setController() and an order mismatch reset the whole list. Texts are built in the
 * language current at that moment, so a language change needs retranslate().
 */
#include "app/screens/downloads/downloads_list_model.h"

#include <QSet>

#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/downloads/download_actions.h"

DownloadsListModel::DownloadsListModel(QObject* parent) : QAbstractListModel(parent) {}

void DownloadsListModel::setController(DownloadController* controller)
{
    if (controller_ == controller) return;
    // The old controller is cut off first, or its notices would still run refresh() against the
    // new one.
    disconnect(connection_);
    controller_ = controller;
    if (controller_)
        connection_ = connect(controller_, &DownloadController::changed, this, &DownloadsListModel::refresh);
    beginResetModel();
    rows_.clear();
    if (controller_)
        for (const auto& record : controller_->records())
            rows_.append(rowOf(record));
    endResetModel();
    emit controllerChanged();
    emit countChanged();
}

DownloadsListModel::Facts DownloadsListModel::factsOf(const DownloadRecord& record)
{
    // Filled by position, so the order must match the members of Facts. A field left out here
    // cannot make refresh() rebuild a row's view.
    return Facts{record.status,        record.bytesDone,  record.bytesTotal,       record.failure,
                 record.httpStatus,    record.conversion, record.conversionDetail, record.conversionProgress};
}

DownloadsListModel::Row DownloadsListModel::rowOf(std::shared_ptr<const DownloadRecord> record) const
{
    Row row;
    row.facts = factsOf(*record);
    row.view = downloadRecordView(*record, currentL10n());
    // Moved last, because both lines above still read through the pointer.
    row.record = std::move(record);
    return row;
}

// Brings rows_ to the ids and order of the records. With rows A B C D and records E A D, B and C
// leave as one run, E is inserted at 0, A and D stay, and the count goes from 4 to 3.
void DownloadsListModel::refresh()
{
    const QList<std::shared_ptr<const DownloadRecord>> records =
        controller_ ? controller_->records() : QList<std::shared_ptr<const DownloadRecord>>();
    const int before = int(rows_.size());

    // Rows whose record is gone leave, in runs from the end.
    QSet<QString> present;
    present.reserve(records.size());
    for (const auto& record : records)
        present.insert(record->id);
    for (int last = int(rows_.size()) - 1; last >= 0;) {
        if (present.contains(rows_[last].record->id)) {
            --last;
            continue;
        }
        // The run grows backwards and both ends are inclusive: first 1 and last 2 remove 2 - 1 + 1
        // = 2 rows. Going from the end keeps the indexes still to be checked valid.
        int first = last;
        while (first > 0 && !present.contains(rows_[first - 1].record->id))
            --first;
        beginRemoveRows({}, first, last);
        rows_.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // What stays keeps its order among the records; new records come in where they stand.
    for (int i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        if (i < rows_.size() && rows_[i].record->id == record->id) {
            Row& row = rows_[i];
            // Replaced even when the facts are equal, so data() and act() read the newest record
            // object.
            row.record = record;
            const Facts facts = factsOf(*record);
            if (facts == row.facts) continue;
            row.facts = facts;
            DownloadRecordView view = downloadRecordView(*record, currentL10n());
            if (view == row.view) continue;
            row.view = std::move(view);
            emit dataChanged(index(i), index(i));
            continue;
        }
        // Rows before i already match, and every row left has a record. An id found further down
        // therefore means another order, and one not found is new.
        bool later = false;
        for (int j = i + 1; j < rows_.size() && !later; ++j)
            later = rows_[j].record->id == record->id;
        if (later) {
            // The order changed, which records never do: read everything again.
            beginResetModel();
            rows_.clear();
            for (const auto& each : records)
                rows_.append(rowOf(each));
            endResetModel();
            break;
        }
        beginInsertRows({}, i, i);
        rows_.insert(i, rowOf(record));
        endInsertRows();
    }
    // Compared once at the end, so one row gone and one row added send no countChanged.
    if (rows_.size() != before) emit countChanged();
}

void DownloadsListModel::retranslate()
{
    for (int i = 0; i < rows_.size(); ++i)
        rows_[i].view = downloadRecordView(*rows_[i].record, currentL10n());
    // An empty list has no first index to report. Naming no roles marks them all as changed.
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

int DownloadsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant DownloadsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& row = rows_[index.row()];
    const DownloadRecord& record = *row.record;
    switch (role) {
    case IdRole: return record.id;
    case Qt::DisplayRole:
    // A record without an item shows its file name, and its logo is empty.
    case TitleRole: return record.item ? record.item->name() : record.fileName;
    case LogoRole: return record.item ? record.item->logo().value_or(QString()) : QString();
    case StatusRole: return nameOf(row.facts.status);
    case IndicatorRole: return row.view.indicator;
    case IndicatorValueRole: return row.view.indicatorValue;
    case SizeLineRole: return row.view.sizeLine;
    case FailureRole: return row.view.failureText;
    case ConversionRole: return row.view.conversionText;
    case ConversionWarnsRole: return row.view.conversionWarns;
    case BarRole: return row.view.bar;
    case BarValueRole: return row.view.barValue;
    case ActionsRole: return downloadRowActions(row.facts.status);
    default: return {};
    }
}

QHash<int, QByteArray> DownloadsListModel::roleNames() const
{
    return {{IdRole, "recordId"},
            {TitleRole, "title"},
            {LogoRole, "logo"},
            {StatusRole, "status"},
            {IndicatorRole, "indicator"},
            {IndicatorValueRole, "indicatorValue"},
            {SizeLineRole, "sizeLine"},
            {FailureRole, "failureText"},
            {ConversionRole, "conversionText"},
            {ConversionWarnsRole, "conversionWarns"},
            {BarRole, "bar"},
            {BarValueRole, "barValue"},
            {ActionsRole, "actions"}};
}

void DownloadsListModel::act(const QString& id, const QString& action)
{
    if (!controller_) return;
    // Found by id rather than by position, since rows may shift while a button is on screen.
    for (const Row& row : std::as_const(rows_))
        if (row.record->id == id) {
            runDownloadAction(*controller_, *row.record, action);
            return;
        }
}
