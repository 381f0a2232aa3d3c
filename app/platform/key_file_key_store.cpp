/*
 * Reads and writes the key file with plain POSIX calls, so that permissions and replacement are
 * under exact control. Loading opens the file once and checks owner, type, mode and size on that
 * descriptor before reading. Storing writes and syncs a temporary file, then links it to the final
 * name, so the key appears there complete or not at all. An existing key is never overwritten.
 */
#include "key_file_key_store.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/io_error.h"
#include "core/util/whole_file.h"
#include "core/util/temporary_files.h"

namespace {
// Longest key file accepted; anything longer is damaged.
constexpr qsizetype maxKeyFileSize = 1024;

QString keyFileSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool closeChecked()
    {
        // Forgets the descriptor before closing it, so the destructor cannot close a number that
        // has since been reused.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};
} // namespace

std::optional<QByteArray> KeyFileKeyStore::load()
{
    const QByteArray name = QFile::encodeName(path_);
    // O_NOFOLLOW makes the open fail when the path itself is a symbolic link.
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // Only a missing file counts as no key; any other failure throws, since an empty result
        // lets the caller make a new key.
        if (errno == ENOENT) return std::nullopt;
        throw IoError(QStringLiteral("No se pudo leer la clave %1: %2").arg(path_, keyFileSystemError()));
    }
    // Checked on the open file itself, so it cannot be swapped between the check and the read.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw IoError(QStringLiteral("No se pudo leer la clave %1: %2").arg(path_, keyFileSystemError()));
    if (!S_ISREG(info.st_mode)) throw IoError(QStringLiteral("La clave %1 no es un archivo").arg(path_));
    if (info.st_uid != ::geteuid())
        throw IoError(QStringLiteral("La clave %1 pertenece a otro usuario").arg(path_));
    // Mode 0640 is refused for its group read bit; 0600 and 0400 pass.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw IoError(QStringLiteral("La clave %1 tiene permisos inseguros: solo su dueño debe poder leerla")
                          .arg(path_));
    if (info.st_size > maxKeyFileSize) throw IoError(QStringLiteral("La clave %1 está dañada").arg(path_));
    QByteArray key(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    // A read may return fewer bytes than asked for or be interrupted by a signal. If the file ends
    // early, the key is cut to what was read, and an empty file gives an empty key, not nullopt.
    while (done < key.size()) {
        const ssize_t n = ::read(fd.get(), key.data() + done, size_t(key.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw IoError(QStringLiteral("No se pudo leer la clave %1: %2").arg(path_, keyFileSystemError()));
        if (n == 0) break;
        done += n;
    }
    key.truncate(done);
    return key;
}

void KeyFileKeyStore::store(const QByteArray& key)
{
    makePrivateFolder(QFileInfo(path_).absolutePath());
    const QByteArray name = QFile::encodeName(path_);
    const QByteArray temporary = QFile::encodeName(temporaryPathFor(path_));
    const auto fail = [this](const QString& what) {
        return IoError(QStringLiteral("No se pudo guardar la clave %1: %2").arg(path_, what));
    };
    // O_EXCL refuses a leftover file of that name, and mode 0600 applies from creation, so the key
    // is never readable by others.
    FileDescriptor fd(
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) throw fail(keyFileSystemError());
    qsizetype done = 0;
    while (done < key.size()) {
        const ssize_t n = ::write(fd.get(), key.constData() + done, size_t(key.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The error text is built before unlink, which may change errno.
            const IoError error = fail(keyFileSystemError());
            ::unlink(temporary.constData());
            throw error;
        }
        done += n;
    }
    // Synced and closed before the link, because either step can report a write that failed late.
    if (::fsync(fd.get()) != 0 || !fd.closeChecked()) {
        const IoError error = fail(keyFileSystemError());
        ::unlink(temporary.constData());
        throw error;
    }
    // link(2) never replaces: a key stored meanwhile by another process wins.
    const int linked = ::link(temporary.constData(), name.constData());
    const int linkError = errno;
    ::unlink(temporary.constData());
    // With EEXIST, AesGcmDataProtection::key catches this error and loads the key that won.
    if (linked != 0) {
        errno = linkError;
        throw fail(linkError == EEXIST ? QStringLiteral("ya existe") : keyFileSystemError());
    }
    // A key lost to a power cut would leave everything sealed with it unreadable.
    syncFolder(QFileInfo(path_).absolutePath());
}
