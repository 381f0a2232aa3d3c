/*
 * Stores files so that their owner alone can read them and a crash leaves the old or the new
 * content, and reads them back whole. A write makes the folder, fills and syncs a temporary file,
 * renames it over the target and syncs the folder; that order matters, since a rename made before
 * the sync could expose a file whose bytes never reached the disk. Permissions are narrowed
 * through open descriptors. Failures surface as IoError in some functions and as false in others,
 * while narrowing itself reports nothing.
 */
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/io_error.h"
#include "core/util/temporary_files.h"

namespace {
constexpr mode_t privateFileMode = 0600;
constexpr mode_t privateFolderMode = 0700;

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Narrows an open file or folder of ours; the descriptor pins it, so no link swapped in between
// the check and the change is followed.
void narrowDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) return;
    const mode_t wanted = S_ISDIR(info.st_mode) ? privateFolderMode : privateFileMode;
    // The mask only takes bits away: a file at 0644 becomes 0600, while one at 0400 stays as it is
    // and needs no call.
    if ((info.st_mode & 07777) & ~wanted) ::fchmod(fd, (info.st_mode & 07777) & wanted);
}
} // namespace

void makePrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Missing parents are found from the leaf upwards and made from the top down.
    QStringList missing;
    // With only /a present, /a/b/c yields the list /a/b, /a/b/c, the order mkdir needs. The root
    // is its own parent, which ends the loop.
    QString current = absolute;
    while (!QFileInfo(current).exists()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current) break;
        current = parent;
    }
    for (const QString& folder : std::as_const(missing)) {
        // EEXIST is accepted because another process or thread may make the same folder after the
        // check above.
        if (::mkdir(QFile::encodeName(folder).constData(), privateFolderMode) != 0 && errno != EEXIST) {
            const int error = errno;
            throw IoError(
                QStringLiteral("No se pudo crear la carpeta %1: %2").arg(folder, systemErrorText(error)));
        }
    }
    // O_DIRECTORY turns a plain file at this path into an error, which neither the existence check
    // nor EEXIST would reveal.
    const int fd = ::open(QFile::encodeName(absolute).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw IoError(
            QStringLiteral("No se pudo crear la carpeta %1: %2").arg(absolute, systemErrorText(error)));
    }
    narrowDescriptor(fd);
    ::close(fd);
}

bool tryMakePrivateFolder(const QString& path)
{
    try {
        makePrivateFolder(path);
        return true;
    } catch (const IoError&) {
        return false;
    }
}

bool openPrivateFile(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    // The permissions given to open count only when it creates the file; an existing one keeps its
    // own until narrowed here.
    narrowDescriptor(file.handle());
    return true;
}

void narrowToOwner(const QString& path)
{
    // O_NOFOLLOW makes a link as the last path component fail to open, so its target keeps its
    // mode. O_NONBLOCK keeps a FIFO without a writer from blocking the call.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    narrowDescriptor(fd);
    ::close(fd);
}

bool syncFile(QFile& file)
{
    // The flush must come first: fsync covers what the system has received, not bytes still in
    // QFile's buffer.
    return file.flush() && ::fsync(file.handle()) == 0;
}

void startWriteback(int descriptor, qint64 from, qint64 length)
{
#ifdef __linux__
    ::sync_file_range(descriptor, from, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(from);
    Q_UNUSED(length);
#endif
}

bool syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    makePrivateFolder(folder);
    const QString temporary = temporaryPathFor(path);
    QFile file(temporary);
    if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate))
        throw IoError(QStringLiteral("No se pudo abrir %1: %2").arg(temporary, file.errorString()));
    const bool written = file.write(bytes) == bytes.size() && syncFile(file);
    // Taken before close(), which resets the error text.
    const QString error = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(temporary);
        throw IoError(QStringLiteral("No se pudo escribir %1: %2").arg(temporary, error));
    }
    try {
        replaceFile(temporary, path);
    } catch (const IoError&) {
        // If the rename worked and only the folder sync failed, the target already holds the new
        // bytes and there is no temporary left to remove.
        QFile::remove(temporary);
        throw;
    }
}

void replaceFile(const QString& from, const QString& to)
{
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        throw IoError(QStringLiteral("No se pudo reemplazar %1: %2").arg(to, systemErrorText(error)));
    }
    // Without this the rename may still be only in memory when the power goes: the old name
    // could then point at nothing or at an empty file.
    if (!syncFolder(QFileInfo(to).absolutePath())) {
        const int error = errno;
        throw IoError(QStringLiteral("No se pudo asegurar %1: %2").arg(to, systemErrorText(error)));
    }
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("No se pudo abrir %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got, so a failure midway shows only in error(). An empty file
    // gives an empty array, not nullopt.
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString()));
    return bytes;
}
