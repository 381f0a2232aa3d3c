/*
 * Writes a download to a private folder and moves the finished file to the user's folder without
 * replacing anything there. prepareUpdateFolder() supplies an empty folder, UpdateDownloadFile
 * creates one new file in it and hashes the bytes as they are appended, and finish() returns the
 * digest for the caller to compare. Only after that comparison should placeUpdateForUser() run, as
 * its hard-link path does not look at the content again. Failures are thrown as UpdateError, most
 * with the system's own error text.
 */
#include "app/update/update_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/update/update_fetch.h"
#include "core/util/whole_file.h"

namespace {
const QString folderName = QStringLiteral("Vexilon-update");

QString systemError()
{
    // Reads errno as it stands, so no other system call may come between the failure and this one.
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool writeAll(int fd, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // write() may take only part of the data: if 600 of 1000 bytes go out, the next round
        // writes the remaining 400 from offset 600. An interrupted call is repeated.
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Copies with O_EXCL and checks the copy's own bytes; false when the name is taken.
bool copyChecked(const QString& from, const QString& to, qint64 size, const QString& sha256)
{
    const int in = ::open(encoded(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) throw UpdateError(QStringLiteral("No se pudo leer la descarga: ") + systemError());
    // O_EXCL makes the name test and the creation one step, so a file that appears in between is
    // not overwritten.
    const int out =
        ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        // Saved because close() can change errno, which is needed both for the test and for the
        // message.
        const int error = errno;
        ::close(in);
        if (error == EEXIST) return false;
        errno = error;
        throw UpdateError(QStringLiteral("No se pudo copiar la descarga: ") + systemError());
    }
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!writeAll(out, buffer.constData(), n)) {
            ok = false;
            break;
        }
    }
    // The call stands before "&& ok" so that it runs even after an earlier failure; the same order
    // below makes sure the descriptor is closed.
    ok = ::fsync(out) == 0 && ok;
    ::close(in);
    ok = ::close(out) == 0 && ok;
    // Checked on what landed at the destination, not on what was read.
    QFile copy(to);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    ok = ok && copy.open(QIODevice::ReadOnly) && hash.addData(&copy) && copy.size() == size &&
         QString::fromLatin1(hash.result().toHex()) == sha256;
    // The file to delete was created by this call, so removing it cannot hit one that the user
    // already had.
    if (!ok) {
        ::unlink(encoded(to).constData());
        throw UpdateError(QStringLiteral("La copia de la descarga no coincide"));
    }
    return true;
}
} // namespace

QString prepareUpdateFolder(const QString& cacheFolder)
{
    if (!tryMakePrivateFolder(cacheFolder))
        throw UpdateError(QStringLiteral("No se pudo preparar la carpeta de caché"));
    const QString folder = QDir(cacheFolder).filePath(folderName);
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link under this name fails the directory test
    // instead of having its target emptied.
    if (::lstat(encoded(folder).constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            throw UpdateError(QStringLiteral("La carpeta de descarga no es segura"));
        if (!QDir(folder).removeRecursively())
            throw UpdateError(QStringLiteral("No se pudo vaciar la carpeta de descarga"));
    }
    // Fails when anything took the name again meanwhile.
    if (::mkdir(encoded(folder).constData(), 0700) != 0)
        throw UpdateError(QStringLiteral("No se pudo crear la carpeta de descarga: ") + systemError());
    return folder;
}

UpdateDownloadFile::UpdateDownloadFile(QString path) : path_(std::move(path))
{
    fd_ = ::open(encoded(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // When this throws, the destructor does not run, and there is no open descriptor to close.
    if (fd_ < 0) throw UpdateError(QStringLiteral("No se pudo crear la descarga: ") + systemError());
}

// Closes the descriptor but leaves the file on disk; deleting it takes discard().
UpdateDownloadFile::~UpdateDownloadFile()
{
    if (fd_ >= 0) ::close(fd_);
}

void UpdateDownloadFile::append(const QByteArray& piece)
{
    if (!writeAll(fd_, piece.constData(), piece.size()))
        throw UpdateError(QStringLiteral("No se pudo escribir la descarga: ") + systemError());
    // Hashed only after the write succeeded, so the digest and the count cover the same bytes.
    hash_.addData(piece);
    written_ += piece.size();
}

QString UpdateDownloadFile::finish()
{
    const bool ok = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Cleared even when flushing or closing failed, so that neither discard() nor the destructor
    // closes the same number again.
    fd_ = -1;
    if (!ok || !closed) throw UpdateError(QStringLiteral("No se pudo guardar la descarga: ") + systemError());
    return QString::fromLatin1(hash_.result().toHex());
}

void UpdateDownloadFile::discard()
{
    // Works before and after finish(), since the descriptor is closed only if it is still open and
    // the name is removed either way.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(encoded(path_).constData());
}

QString placeUpdateForUser(const QString& verifiedFile, const QString& destinationFolder, qint64 size,
                           const QString& sha256)
{
    if (!QDir().mkpath(destinationFolder))
        throw UpdateError(QStringLiteral("No se pudo crear la carpeta ") + destinationFolder);
    const QFileInfo source(verifiedFile);
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    // Tries the plain name first and then numbered ones: tool-1.4.tar.gz becomes "tool-1.4.tar
    // (2).gz", as only the last suffix is split off. Linking and then unlinking moves the file
    // without ever replacing a name.
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            n == 1 ? source.fileName() : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        const QString target = QDir(destinationFolder).filePath(name);
        // link(2) never replaces an existing name.
        if (::link(encoded(verifiedFile).constData(), encoded(target).constData()) == 0) {
            ::unlink(encoded(verifiedFile).constData());
        } else if (errno == EEXIST) {
            continue;
        } else if (errno == EXDEV || errno == EPERM || errno == EMLINK) {
            // Hard links fail across file systems, where they are not supported, or when the file
            // has too many links, so the content is copied instead. A false result means the name
            // was taken, and the next number is tried.
            if (!copyChecked(verifiedFile, target, size, sha256)) continue;
            ::unlink(encoded(verifiedFile).constData());
        } else {
            throw UpdateError(QStringLiteral("No se pudo mover la descarga: ") + systemError());
        }
        ::chmod(encoded(target).constData(), 0700);
        return target;
    }
    throw UpdateError(QStringLiteral("No hay un nombre libre en ") + destinationFolder);
}
