#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/util/io_error.h"

namespace {
QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path)) throw IoError(QStringLiteral("No se pudo crear la carpeta %1").arg(path));
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    makeFolder(QFileInfo(path).absolutePath());
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw IoError(QStringLiteral("No se pudo abrir %1: %2").arg(temporary, file.errorString()));
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    const QString error = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(temporary);
        throw IoError(QStringLiteral("No se pudo escribir %1: %2").arg(temporary, error));
    }
    try {
        replaceFile(temporary, path);
    } catch (const IoError&) {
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
}

std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("No se pudo abrir %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString()));
    return bytes;
}
