/*
 * Obtains, checks and keeps the ffmpeg executable that conversions run, or finds the system's own
 * one when the settings hold no service origin. install() takes the verified manifest entry from
 * fetchRelease(), compares it with what installed() reports and hands it to installRelease(),
 * which works on ".part" files and writes "engine.json" after the new executable has passed its
 * checks. installed(), runner() and remove() start from that record. The member verified_ carries
 * the result of the costly digest and licence checks between calls: an install or the first
 * successful runner() sets it, and remove() clears it. Transfer and file errors caught on the
 * install path are turned into EngineException.
 */
#include "app/downloads/conversion_engine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "app/update/update_download.h"
#include "app/update/update_fetch.h"
#include "app/update/update_settings.h"
#include "core/util/io_error.h"
#include "core/util/off_thread.h"
#include "core/util/whole_file.h"

namespace {

// Written as the last file of an install, so a new record never names a build that has not yet
// passed its checks.
const QString recordName = QStringLiteral("engine.json");
const QByteArray engineUserAgent = QByteArrayLiteral("Vexilon");

// A name inside the engine folder: a record naming "../x" or "/x" names nothing of ours.
bool isPlainEngineFileName(const QString& name)
{
    // An empty name, "." or ".." would resolve to the engine folder or its parent, and a NUL would
    // cut the path short once it reaches a system call as a C string.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

// The result of unlink is ignored, so a file that is already gone is no error. If the path is a
// symbolic link, the link goes and its target stays.
void deleteEngineFileQuietly(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// How the request's failure reads as an install problem: what a callback noted first, then a
// cancelled token, the server's 404, and anything else as the network's.
EngineException engineFetchFailure(const UpdateError& error, const std::optional<EngineException>& noted,
                                   const std::shared_ptr<ConvertAbort>& abort)
{
    // The transfer callbacks stop a request by throwing UpdateError, which does not carry an
    // EngineProblem. They leave the real reason in `noted`, so it has to be looked at before the
    // error itself.
    if (noted) return *noted;
    if (abort && abort->cancelled()) return EngineException(EngineProblem::cancelled);
    if (error.httpStatus() == 404) return EngineException(EngineProblem::notPublished);
    return EngineException(EngineProblem::network, error.text());
}

// What the worker hands back by value instead of throwing. `sha256` is filled only for `done`; for
// the other kinds `text` may hold the reason.
struct EngineInflateOutcome {
    enum class Kind { done, cancelled, corrupt, tooLarge, io };
    Kind kind = Kind::done;
    QString text;
    qint64 total = 0;
    QString sha256;

    // Used where no partial result is worth returning: before the stream is set up, or when the
    // final sync or close fails. The total stays 0 and the digest empty.
    static EngineInflateOutcome failed(Kind kind, QString text)
    {
        EngineInflateOutcome outcome;
        outcome.kind = kind;
        outcome.text = std::move(text);
        return outcome;
    }
};

// Streams the gzip file into a new executable (0700, never through a link), hashing what it
// writes; looks at `cancelled` after every chunk. Runs on a worker.
EngineInflateOutcome inflateEngine(const QString& from, const QString& to, qint64 limit,
                                   std::shared_ptr<std::atomic<bool>> cancelled)
{
    using Kind = EngineInflateOutcome::Kind;
    EngineInflateOutcome outcome;
    QFile input(from);
    if (!input.open(QIODevice::ReadOnly)) return EngineInflateOutcome::failed(Kind::io, input.errorString());
    // O_EXCL makes this fail if the path exists, which is why install() unlinks a leftover ".part"
    // before it starts.
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (out < 0) return EngineInflateOutcome::failed(Kind::io, QString::fromLocal8Bit(std::strerror(errno)));
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than its own
    // format. The descriptor is closed by hand here because `finish` does not exist yet.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        ::close(out);
        return EngineInflateOutcome::failed(Kind::io, QStringLiteral("zlib"));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    QByteArray inflated(256 * 1024, Qt::Uninitialized);
    bool ended = false;
    // From here on every return has to go through this, or the zlib state and the descriptor leak.
    // The sync comes before the close so that the bytes are on disk before the caller moves the
    // file into place. A failed sync or close turns `done` into `io`; another kind keeps its own
    // earlier reason, whose errno text was built before this cleanup ran.
    const auto finish = [&](Kind kind, QString text) {
        inflateEnd(&stream);
        const bool synced = ::fsync(out) == 0;
        const bool closed = ::close(out) == 0;
        if (kind == Kind::done && (!synced || !closed))
            return EngineInflateOutcome::failed(Kind::io, QString::fromLocal8Bit(std::strerror(errno)));
        outcome.kind = kind;
        outcome.text = std::move(text);
        return outcome;
    };
    while (!ended) {
        const qint64 read = input.read(chunk.data(), chunk.size());
        if (read < 0) return finish(Kind::io, input.errorString());
        // The loop is still running, so the gzip end has not been seen. An empty file ends up here
        // too.
        if (read == 0) return finish(Kind::corrupt, QStringLiteral("Archivo comprimido truncado"));
        stream.next_in = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_in = uInt(read);
        // Until zlib leaves room in its output: then this chunk is used up.
        do {
            // One input chunk can inflate to more than one output buffer. A chunk that gives 600
            // KiB takes three passes of 256, 256 and 88 KiB; the third leaves 168 KiB free, which
            // ends the inner loop.
            stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
            stream.avail_out = uInt(inflated.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR is let through because it only means no progress was possible. It
            // happens when the previous pass filled the output exactly as the input ran out: the
            // extra pass then produces 0 bytes.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return finish(Kind::corrupt, QString::fromLatin1(stream.msg ? stream.msg : "gzip"));
            const qsizetype produced = inflated.size() - qsizetype(stream.avail_out);
            outcome.total += produced;
            // Checked before the bytes are written, so the file never grows past the limit,
            // however much the archive would expand to. A total equal to the limit passes; a
            // smaller one is left for installRelease() to refuse.
            if (outcome.total > limit)
                return finish(Kind::tooLarge, QStringLiteral("Descomprimido excede el tamaño firmado"));
            hash.addData(QByteArrayView(inflated.constData(), produced));
            // write() may take fewer bytes than asked, so the loop goes on from `done`. An
            // interrupted call is repeated without moving forward.
            for (qsizetype done = 0; done < produced;) {
                const ssize_t n = ::write(out, inflated.constData() + done, size_t(produced - done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return finish(Kind::io, QString::fromLocal8Bit(std::strerror(errno)));
                done += n;
            }
            ended = status == Z_STREAM_END;
        } while (stream.avail_out == 0 && !ended);
        // Also looked at after the last chunk, so a cancellation that arrives just before the end
        // still wins over `done`.
        if (cancelled->load()) return finish(Kind::cancelled, {});
    }
    // Has to be set before `finish`, which returns a copy of `outcome`.
    outcome.sha256 = QString::fromLatin1(hash.result().toHex());
    return finish(Kind::done, {});
}

// The SHA-256 of a whole file, or none when it cannot be read. Runs on a worker.
std::optional<QString> engineFileDigest(const QString& path)
{
    // addData() reads the device to its end by itself, so the executable is not loaded whole into
    // memory. A read error part-way gives none rather than the digest of a part.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// Any exception while asking counts as "not LGPL", so both callers refuse a build that cannot be
// run. The runner is taken by value so that the coroutine frame owns it across the suspension.
QCoro::Task<bool> isLgplQuietly(FfmpegRunner runner)
{
    try {
        QCoro::Task<bool> asking = runner.isLgpl();
        co_return co_await std::move(asking);
    } catch (...) {
        co_return false;
    }
}

} // namespace

// A PATH of "/usr/bin::bin:/opt/x" gives "/usr/bin" and "/opt/x": the empty entry is skipped by
// the split and "bin" is dropped as relative.
QStringList absolutePathFolders()
{
    QStringList folders;
    for (const QString& entry : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry)) folders.append(entry);
    }
    return folders;
}

ConversionEngine::ConversionEngine(ConversionEngineSettings settings) : settings_(std::move(settings)) {}

ConversionEngine::~ConversionEngine() = default;

QString ConversionEngine::pathIn(const QString& name) const
{
    return QDir(settings_.folder).filePath(name);
}

// Keeps the origin's scheme, host and port but none of its path, query or fragment. An origin
// ending in "/app?x=1" still gives "/download/ffmpeg.json" for the manifest.
QUrl ConversionEngine::downloadUrl(const QString& name) const
{
    QUrl url = settings_.origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(QStringLiteral("/download/") + name);
    return url;
}

// The first folder holding an executable regular file named "ffmpeg" wins, as in a shell's search.
// Relative folders are skipped again here because the settings may be filled by hand and not by
// absolutePathFolders().
std::optional<InstalledEngine> ConversionEngine::systemConverter() const
{
    for (const QString& folder : settings_.systemSearchPath) {
        if (!QDir::isAbsolutePath(folder)) continue;
        const QFileInfo candidate(QDir(folder).filePath(QStringLiteral("ffmpeg")));
        if (candidate.isFile() && candidate.isExecutable())
            return InstalledEngine{{}, candidate.absoluteFilePath(), {}, candidate.size(), {}};
    }
    return std::nullopt;
}

// A record that is missing, unreadable, not valid JSON or not an object gives none, so a damaged
// record reads as "not installed" and a new install can replace it.
std::optional<InstalledEngine> ConversionEngine::recordOnDisk() const
{
    std::optional<QByteArray> bytes;
    try {
        bytes = readWholeFile(pathIn(recordName));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return InstalledEngine::tryParse(document.object());
}

// Compares only the file's size with the record, which is cheap enough to ask often; the digest is
// left to runner(). The name is checked before it is joined to the folder, since the record is
// just a file that could hold any text.
QCoro::Task<std::optional<InstalledEngine>> ConversionEngine::installed()
{
    if (usesSystemConverter()) co_return systemConverter();
    const std::optional<InstalledEngine> record = recordOnDisk();
    if (!record || !isPlainEngineFileName(record->file)) co_return std::nullopt;
    const QFileInfo file(pathIn(record->file));
    if (!file.isFile() || file.size() != record->size) co_return std::nullopt;
    co_return record;
}

// Asks through the virtual installed(), so an override of that method changes this answer as well.
QCoro::Task<bool> ConversionEngine::isInstalled()
{
    QCoro::Task<std::optional<InstalledEngine>> reading = installed();
    const std::optional<InstalledEngine> record = co_await std::move(reading);
    co_return record.has_value();
}

QCoro::Task<EngineRelease> ConversionEngine::fetchRelease()
{
    // Thrown before any request. The later uses of *settings_.platformKey depend on this test.
    if (!settings_.platformKey || usesSystemConverter()) throw EngineException(EngineProblem::notPublished);
    if (!isTrustedUpdateOrigin(settings_.origin))
        throw EngineException(EngineProblem::network, QStringLiteral("Sin servicio seguro (https)"));

    QByteArray body;
    std::optional<EngineException> noted;
    const qint64 bound = settings_.manifestLimit;
    UpdateFetch fetch;
    fetch.url = downloadUrl(QStringLiteral("ffmpeg.json"));
    fetch.userAgent = engineUserAgent;
    fetch.headerLimit = settings_.connectLimit;
    fetch.idleLimit = settings_.idleLimit;
    // Keeps the reason in `noted` and then throws UpdateError, the type caught below; the
    // EngineException is rebuilt from `noted` there.
    const auto tooLarge = [&noted] {
        noted = EngineException(EngineProblem::network, QStringLiteral("Respuesta demasiado grande"));
        throw UpdateError(noted->text());
    };
    // A declared length above the bound stops the request before its body arrives. With the
    // default 65536, a length of 65536 passes and 65537 does not.
    fetch.onHeaders = [bound, &tooLarge](std::optional<qint64> length) {
        if (length && *length > bound) tooLarge();
    };
    // The length may be missing or wrong, so the bytes received are counted too. With 65000 held,
    // a piece of 600 would make 65600 and is refused before it is appended.
    fetch.onPiece = [&body, bound, &tooLarge](const QByteArray& piece) {
        if (body.size() + piece.size() > bound) tooLarge();
        body += piece;
    };
    try {
        QCoro::Task<void> fetching = fetchForUpdate(std::move(fetch));
        co_await std::move(fetching);
    } catch (const UpdateError& error) {
        // No token is passed, so a failed manifest request never reads as cancelled.
        throw engineFetchFailure(error, noted, nullptr);
    }

    // The decoded text is not used. Decoding serves to find invalid UTF-8, which then counts as an
    // unreadable manifest like a JSON error does.
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(body);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (decoder.hasError() || error.error != QJsonParseError::NoError)
        throw EngineException(EngineProblem::network, QStringLiteral("Manifiesto ilegible"));
    // object() of a document that is not an object is empty, so the lookups are harmless before
    // isObject() is tested. A schema of 2, or the string "1", reads as not published.
    const QJsonObject manifest = document.object();
    const QJsonValue schema = manifest.value(QLatin1String("schema"));
    const QJsonValue platforms = manifest.value(QLatin1String("platforms"));
    if (!document.isObject() || !schema.isDouble() || schema.toDouble() != 1 || !platforms.isObject())
        throw EngineException(EngineProblem::notPublished);
    const QJsonValue entry = platforms.toObject().value(*settings_.platformKey);
    // A platform without an entry, or with null, has no build. An entry that is present but cannot
    // be parsed is reported as a signature problem instead.
    if (entry.isUndefined() || entry.isNull()) throw EngineException(EngineProblem::notPublished);
    const std::optional<EngineRelease> release = EngineRelease::tryParse(entry);
    if (!release)
        throw EngineException(EngineProblem::signature, QStringLiteral("Entrada con forma sospechosa"));
    // The sizes and digests that installRelease() checks against come from this entry, so it must
    // not be returned before its signature has been verified for this platform's key.
    if (!release->verify(*settings_.platformKey, settings_.keys))
        throw EngineException(EngineProblem::signature);
    co_return *release;
}

QCoro::Task<void> ConversionEngine::install(std::shared_ptr<ConvertAbort> abort,
                                            std::function<void(double)> onProgress)
{
    QCoro::Task<EngineRelease> fetching = fetchRelease();
    const EngineRelease release = co_await std::move(fetching);
    QCoro::Task<std::optional<InstalledEngine>> reading = installed();
    const std::optional<InstalledEngine> current = co_await std::move(reading);
    // Compares executable digests, not versions: a release with the same bytes as the recorded one
    // ends here with no download and no progress call.
    if (current && current->sha256 == release.executableSha256()) co_return;
    try {
        makePrivateFolder(settings_.folder);
    } catch (const IoError& error) {
        throw EngineException(EngineProblem::io, error.text());
    }

    // These two names must be built exactly as in installRelease(), or the clean-up here would
    // miss the files written there.
    const QString downloadPart = pathIn(release.file + QStringLiteral(".part"));
    const QString executablePart = pathIn(release.executableName() + QStringLiteral(".part"));
    // Left by an install the program did not live to finish.
    deleteEngineFileQuietly(downloadPart);
    deleteEngineFileQuietly(executablePart);
    try {
        QCoro::Task<void> installing = installRelease(release, abort, std::move(onProgress));
        co_await std::move(installing);
    } catch (...) {
        // Covers a failure at any step, including a cancellation. After a success the same two
        // calls below find at most what was not moved into place.
        deleteEngineFileQuietly(downloadPart);
        deleteEngineFileQuietly(executablePart);
        throw;
    }
    deleteEngineFileQuietly(downloadPart);
    deleteEngineFileQuietly(executablePart);
}

// Goes from download to record in a fixed order: size and digest of the published file, inflating
// if it is gzip, the move to the final name, the licence check, removal of the previous build, and
// then the record. The release is taken by value because the callbacks refer to it while the
// coroutine is suspended.
QCoro::Task<void> ConversionEngine::installRelease(EngineRelease release, std::shared_ptr<ConvertAbort> abort,
                                                   std::function<void(double)> onProgress)
{
    const QString downloadPart = pathIn(release.file + QStringLiteral(".part"));
    const QString executablePart = pathIn(release.executableName() + QStringLiteral(".part"));
    const QString executable = pathIn(release.executableName());
    // For a gzip build the last 5% stands for inflating. Half of the archive received reports 0.5
    // * 0.95 = 0.475, and 1.0 follows once the executable is in place; a plain build reaches 1.0
    // with its last piece.
    const double downloadShare = release.isGzip() ? 0.95 : 1.0;
    const auto report = [&onProgress](double fraction) {
        if (onProgress) onProgress(fraction);
    };

    // The published file, hashed as it is written.
    std::unique_ptr<UpdateDownloadFile> file;
    try {
        file = std::make_unique<UpdateDownloadFile>(downloadPart);
    } catch (const UpdateError& error) {
        throw EngineException(EngineProblem::io, error.text());
    }
    std::optional<EngineException> noted;
    UpdateFetch fetch;
    fetch.url = downloadUrl(release.file);
    fetch.userAgent = engineUserAgent;
    fetch.headerLimit = settings_.connectLimit;
    fetch.idleLimit = settings_.idleLimit;
    fetch.onHeaders = [&release, &noted](std::optional<qint64> length) {
        // The signed size is exact, so a shorter declared length is refused as well. Without a
        // length, the checks on the received bytes do the work.
        if (length && *length != release.size) {
            noted = EngineException(EngineProblem::integrity, QStringLiteral("Tamaño distinto al firmado"));
            throw UpdateError(noted->text());
        }
    };
    UpdateDownloadFile* target = file.get();
    fetch.onPiece = [&](const QByteArray& piece) {
        // Tested before the append, so the part file never exceeds the signed size. With a size of
        // 1000 and 900 written, a piece of 100 passes and one of 101 is refused.
        if (target->written() + piece.size() > release.size) {
            noted = EngineException(EngineProblem::integrity, QStringLiteral("Excede el tamaño firmado"));
            throw UpdateError(noted->text());
        }
        try {
            target->append(piece);
        } catch (const UpdateError& error) {
            // Without this note a full disk would be reported as a network failure.
            noted = EngineException(EngineProblem::io, error.text());
            throw;
        }
        report(double(target->written()) / double(release.size) * downloadShare);
        if (abort && abort->cancelled()) {
            noted = EngineException(EngineProblem::cancelled);
            throw UpdateError(noted->text());
        }
    };
    fetch.cancelled = [abort] { return abort && abort->cancelled(); };
    // Gives the request's wake function to the token as its stop action, so that cancelling need
    // not wait for the next piece to be noticed.
    fetch.setWaker = [abort](std::function<void()> wake) {
        if (abort) abort->setStop(std::move(wake));
    };
    try {
        QCoro::Task<void> fetching = fetchForUpdate(std::move(fetch));
        co_await std::move(fetching);
    } catch (const UpdateError& error) {
        // With a size of 1000, a failure after 400 bytes becomes an integrity problem. With 0
        // bytes the error itself decides, so a 404 still reads as not published.
        const qint64 received = file->written();
        file->discard();
        // A connection closed part-way through the file is an incomplete download, whichever
        // way the transport reports the cut.
        if (!noted && !(abort && abort->cancelled()) && received > 0 && received < release.size)
            throw EngineException(EngineProblem::integrity, QStringLiteral("Descarga incompleta"));
        throw engineFetchFailure(error, noted, abort);
    }
    QString digest;
    try {
        digest = file->finish();
    } catch (const UpdateError& error) {
        file->discard();
        throw EngineException(EngineProblem::io, error.text());
    }
    // A transfer can end normally and still be short when no length was declared. Testing the size
    // before the digest gives the more exact message.
    if (file->written() != release.size)
        throw EngineException(EngineProblem::integrity, QStringLiteral("Descarga incompleta"));
    if (digest != release.sha256)
        throw EngineException(EngineProblem::integrity, QStringLiteral("La huella no coincide"));

    try {
        if (release.isGzip()) {
            // Shared by the token's stop action and the worker, so it lives as long as either
            // needs it. It starts from the token's present state, so a cancellation made before
            // this point is not lost.
            auto cancelled = std::make_shared<std::atomic<bool>>(abort && abort->cancelled());
            if (abort) abort->setStop([cancelled] { *cancelled = true; });
            // Relies on a gzip release carrying both binarySize and binarySha256; they are
            // dereferenced here and below without a test.
            const qint64 limit = *release.binarySize;
            QCoro::Task<EngineInflateOutcome> inflating =
                runOffThread([downloadPart, executablePart, limit, cancelled] {
                    return inflateEngine(downloadPart, executablePart, limit, cancelled);
                });
            EngineInflateOutcome inflated;
            try {
                inflated = co_await std::move(inflating);
            } catch (...) {
                if (abort) abort->setStop({});
                throw;
            }
            // The stop action is cleared on both ways out of the wait, so the token does not keep
            // a setter for a worker that has ended.
            if (abort) abort->setStop({});
            using Kind = EngineInflateOutcome::Kind;
            // Damaged or oversized content means the data is not what was signed, hence integrity;
            // `io` is kept for local file trouble.
            switch (inflated.kind) {
            case Kind::cancelled:
                throw EngineException(EngineProblem::cancelled);
            case Kind::corrupt:
            case Kind::tooLarge:
                throw EngineException(EngineProblem::integrity, inflated.text);
            case Kind::io:
                throw EngineException(EngineProblem::io, inflated.text);
            case Kind::done:
                break;
            }
            // The worker already refuses anything larger, so a difference here means the archive
            // held less than the signed size.
            if (inflated.total != *release.binarySize)
                throw EngineException(EngineProblem::integrity, QStringLiteral("Descomprimido incompleto"));
            if (inflated.sha256 != *release.binarySha256)
                throw EngineException(EngineProblem::integrity,
                                      QStringLiteral("La huella del ejecutable no coincide"));
            deleteEngineFileQuietly(downloadPart);
            replaceFile(executablePart, executable);
            report(1.0);
        } else {
            // Done before the move, so the build is already executable when it appears under its
            // final name. The inflated file got its 0700 when it was created.
            if (::chmod(QFile::encodeName(downloadPart).constData(), 0700) != 0)
                throw IoError(QStringLiteral("No se pudo marcar el conversor como ejecutable"));
            replaceFile(downloadPart, executable);
        }
    } catch (const IoError& error) {
        throw EngineException(EngineProblem::io, error.text());
    }

    // Only an LGPL build is installed (a run that fails counts as not LGPL).
    QCoro::Task<bool> checking = isLgplQuietly(FfmpegRunner(executable, settings_.runnerLimits));
    const bool lgpl = co_await std::move(checking);
    if (!lgpl) {
        // An earlier record may still name this file. installed() then finds no file of that name
        // and answers none, so nothing refused here can be run through runner().
        deleteEngineFileQuietly(executable);
        throw EngineException(EngineProblem::license);
    }

    // The previous build goes only after the new one has passed. Equal names are skipped because
    // the new executable has already replaced the old one, and deleting it would remove the fresh
    // install.
    const std::optional<InstalledEngine> previous = recordOnDisk();
    if (previous && previous->file != release.executableName() && isPlainEngineFileName(previous->file))
        deleteEngineFileQuietly(pathIn(previous->file));
    // Size and digest are those of the executable, not of the archive, because installed() and
    // runner() compare them with the file on disk.
    const InstalledEngine record{release.version, release.executableName(), release.executableSha256(),
                                 release.executableSize(), release.license};
    const QString recordPath = pathIn(recordName);
    const QByteArray recordText = record.toJson();
    try {
        QCoro::Task<void> writing =
            runOffThread([recordPath, recordText] { writeWholeFile(recordPath, recordText); });
        co_await std::move(writing);
    } catch (const IoError& error) {
        throw EngineException(EngineProblem::io, error.text());
    }
    // Digest and licence were both checked just now, so the next runner() need not repeat them.
    verified_ = true;
}

QCoro::Task<std::optional<FfmpegRunner>> ConversionEngine::runner()
{
    QCoro::Task<std::optional<InstalledEngine>> reading = installed();
    const std::optional<InstalledEngine> record = co_await std::move(reading);
    if (!record) co_return std::nullopt;
    // The system's converter has no recorded digest to compare with; its path is already absolute,
    // so pathIn() is not used.
    if (usesSystemConverter()) co_return FfmpegRunner(record->file, settings_.runnerLimits);
    const QString path = pathIn(record->file);
    FfmpegRunner runner(path, settings_.runnerLimits);
    // Hashing the whole executable is slow, so it is done once and on a worker. Later calls still
    // go through installed(), which notices a missing file or a changed size.
    if (!verified_) {
        std::optional<QString> digest;
        try {
            QCoro::Task<std::optional<QString>> hashing =
                runOffThread([path] { return engineFileDigest(path); });
            digest = co_await std::move(hashing);
        } catch (const IoError&) {
            digest.reset();
        }
        if (!digest || *digest != record->sha256) co_return std::nullopt;
        QCoro::Task<bool> checking = isLgplQuietly(runner);
        const bool lgpl = co_await std::move(checking);
        if (!lgpl) co_return std::nullopt;
        // Set only when digest and licence have both passed; after a refusal the next call checks
        // again from the start.
        verified_ = true;
    }
    co_return runner;
}

QCoro::Task<void> ConversionEngine::remove()
{
    // Cleared first, so a build that turns up in the folder later is checked before it is run.
    verified_ = false;
    if (usesSystemConverter()) co_return;
    // The record has to be read before it is deleted, since it is what names the executable.
    const std::optional<InstalledEngine> record = recordOnDisk();
    if (record && isPlainEngineFileName(record->file)) deleteEngineFileQuietly(pathIn(record->file));
    deleteEngineFileQuietly(pathIn(recordName));
    co_return;
}
