#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// The file side of an update download. All calls throw UpdateError.

// Makes the download folder "Vexilon-update" in the cache folder fresh for one attempt: an
// existing one is deleted with its content (refused when it is a link or not the user's), then
// made again, 0700. Gives its path.
QString prepareUpdateFolder(const QString& cacheFolder);

// The release file being downloaded: created exclusively (never through a link), 0600; every
// byte written is also hashed, so the digest checked is the digest of the file handed on.
class UpdateDownloadFile {
public:
    explicit UpdateDownloadFile(QString path);
    ~UpdateDownloadFile();
    UpdateDownloadFile(const UpdateDownloadFile&) = delete;
    UpdateDownloadFile& operator=(const UpdateDownloadFile&) = delete;

    void append(const QByteArray& piece);
    // Flushes to disk and closes; gives the SHA-256 in lower-case hexadecimal.
    QString finish();
    // Closes and deletes the file, ignoring failures.
    void discard();

    qint64 written() const { return written_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    qint64 written_ = 0;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// Moves the verified file into the destination folder under its name, or the name with " (2)",
// " (3)"... before the extension, never replacing a file. Across file systems the copy is
// checked again against the size and digest. The result is executable by the user. Gives its path.
QString placeUpdateForUser(const QString& verifiedFile, const QString& destinationFolder, qint64 size,
                           const QString& sha256);
