#include "secret_box.h"

#include <QFileInfo>

#include "app/platform/key_unavailable_error.h"
#include "app/stores/unreadable_copies.h"
#include "core/util/io_error.h"
#include "core/util/off_thread.h"
#include "core/util/whole_file.h"

SecretBox::SecretBox(QString file, std::shared_ptr<DataProtection> protection)
    : file_(std::move(file)), protection_(std::move(protection))
{
}

QByteArray SecretBox::associatedData()
{
    // Fixed for good: exactly 30 ASCII characters.
    return QByteArrayLiteral("vexilo-secure-store-entropy-v1");
}

QByteArray SecretBox::magic()
{
    return QByteArrayLiteral("VXS1");
}

QCoro::Task<StringMap> SecretBox::read()
{
    StringMap result;
    QCoro::Task<void> queued = queue_.run([self = shared_from_this(), &result]() -> QCoro::Task<void> {
        QCoro::Task<StringMap> reading = runOffThread([file = self->file_, protection = self->protection_] {
            narrowToOwner(file);
            const std::optional<QByteArray> bytes = readWholeFile(file);
            if (!bytes) return StringMap();
            if (bytes->size() <= magic().size() || !bytes->startsWith(magic()))
                throw IoError(QStringLiteral("Formato desconocido"));
            const QByteArray plain = protection->unprotect(bytes->mid(magic().size()), associatedData());
            std::optional<StringMap> map = StringMap::fromJson(plain);
            if (!map) throw IoError(QStringLiteral("Contenido inesperado"));
            return std::move(*map);
        });
        try {
            result = co_await std::move(reading);
        } catch (const KeyUnavailableError&) {
            // Says nothing about the file: it stays as it is.
            throw;
        } catch (const IoError&) {
            self->content_ = Content::unreadable;
            throw;
        }
        self->content_ = Content::known;
    });
    co_await std::move(queued);
    co_return result;
}

QCoro::Task<void> SecretBox::write(StringMap map)
{
    QCoro::Task<void> queued = queue_.run([self = shared_from_this(), map]() -> QCoro::Task<void> {
        const QString file = self->file_;
        if (self->content_ == Content::notRead) {
            QCoro::Task<bool> checking = runOffThread([file] { return QFileInfo::exists(file); });
            if (co_await std::move(checking))
                throw KeyUnavailableError(QStringLiteral("El archivo de secretos aún no se pudo abrir"));
        }
        QCoro::Task<QByteArray> sealing = runOffThread([map, protection = self->protection_] {
            return protection->protect(map.toJson(), associatedData());
        });
        const QByteArray sealed = co_await std::move(sealing);
        if (self->content_ == Content::unreadable) {
            QCoro::Task<void> moving = runOffThread([file] {
                if (QFileInfo::exists(file)) keepUnreadableAside(file);
            });
            co_await std::move(moving);
            self->content_ = Content::notRead;
        }
        QCoro::Task<void> writing = runOffThread([file, sealed] { writeWholeFile(file, magic() + sealed); });
        co_await std::move(writing);
        self->content_ = Content::known;
    });
    co_await std::move(queued);
}
