#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    QString path(const QString& name = {}) const
    {
        return name.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(name);
    }

    // Writes bytes to a file inside the folder (parent folders created) and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString filePath = path(name);
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return filePath;
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }

private:
    QTemporaryDir dir_;
};
