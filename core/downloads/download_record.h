#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/models/channel.h"

// Where one download stands. Enumerations are stored and compared by name.
enum class DownloadStatus { queued, downloading, interrupted, failed, converting, done };
// unconfirmedEnd: the connection closed on a body of unannounced length and the server could not
// say whether it was all.
enum class DownloadFailure { http, notVideo, noSpace, fileSystem, network, unconfirmedEnd };
enum class DownloadFormat { original, mp4Compatible };
enum class ConversionState {
    notRequested,
    unneeded,
    copied,
    audioConverted,
    converted,
    failed,
    noEncoder,
    engineMissing,
    cancelled,
    stopped, // the converter ended before its work was done (killed, crashed)
};
// Why an entry cannot be downloaded.
enum class DownloadBlock { live, hls, transportStream, audioOnly };

// Stored names of the values, and the values of stored names (none for an unknown name).
QString nameOf(DownloadStatus status);
QString nameOf(DownloadFailure failure);
QString nameOf(DownloadFormat format);
QString nameOf(ConversionState state);
std::optional<DownloadStatus> downloadStatusNamed(const QString& name);
std::optional<DownloadFailure> downloadFailureNamed(const QString& name);
std::optional<DownloadFormat> downloadFormatNamed(const QString& name);
std::optional<ConversionState> conversionStateNamed(const QString& name);

// One download: the entry, where its file goes, its state, sizes and conversion outcome.
// The download manager is the only writer; everyone else reads copies.
struct DownloadRecord {
    QString id; // idOf(sourceId, key)
    QString sourceId;
    QString key;     // the entry's content key
    ChannelPtr item; // name, URL, logo, group and headers are what count
    QString directory;
    QString fileName; // one plain name inside directory
    DownloadStatus status = DownloadStatus::queued;
    qint64 bytesDone = 0;
    std::optional<qint64> bytesTotal;       // none while unknown
    std::optional<DownloadFailure> failure; // reason of the last failure
    std::optional<int> httpStatus;          // the status of an http failure
    DownloadFormat format = DownloadFormat::original;
    ConversionState conversion = ConversionState::notRequested;
    std::optional<QString> conversionDetail;
    std::optional<double> conversionProgress; // 0 to 1 while converting; never stored
    // When it was requested: the local wall-clock time, held as plain fields (UTC spec) so that
    // reading, sorting and writing a long list never consult the time zone. Whoever makes a
    // record sets it (wallClockNow for a new one).
    QDateTime addedAt;

    static QString idOf(const QString& sourceId, const QString& key);
    // The local date and time now, as addedAt holds it.
    static QDateTime wallClockNow();

    // The stored form. fromJson never throws: a value it cannot read whole gives none, also one
    // whose file name is not one plain name or whose folder is not absolute, so an edited store
    // can never point a delete at another file.
    QJsonObject toJson() const;
    // The stored form as JSON text, its keys in the stored order.
    void appendStoredText(QString& out) const;
    static std::optional<DownloadRecord> fromJson(const QJsonValue& value);

    // bytesDone over bytesTotal, clamped to 0..1; none without a total above zero.
    std::optional<double> progress() const;
    // Queued, downloading or converting.
    bool isBusy() const;

    // The finished file, its partial file (".part") and a conversion's output (".convirtiendo").
    QString filePath() const;
    QString partPath() const;
    QString conversionPath() const;
};

// The stored text of a list of records: a JSON array of their stored forms.
QString downloadRecordsText(const QList<const DownloadRecord*>& records);

// Whether a stored file name is one name inside its folder: not empty, not "." or "..", without
// "/" or NUL.
bool isPlainFileName(const QString& name);
