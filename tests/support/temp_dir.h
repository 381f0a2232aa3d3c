#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/util/whole_file.h"
#include "tests/support/private_modes.h"

// A fresh folder per test, removed afterwards. In areas whose options set
// VEXILO_EXPECT_PRIVATE_FILES, every file and folder left in it at the end of each test must be
// owner-only (0600 files, 0700 folders): those areas' code writes the user's data.
class TempDirTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (qEnvironmentVariableIsSet("VEXILO_EXPECT_PRIVATE_FILES")) {
            EXPECT_EQ(pathsNotPrivate(path()), QStringList());
        }
    }

    QString path(const QString& name = {}) const
    {
        return name.isEmpty() ? dir_.path() : QDir(dir_.path()).filePath(name);
    }

    // Writes bytes to a file inside the folder (parent folders created) and returns its path.
    // Made owner-only, as the program makes its own files; a test of older files' modes changes
    // them itself.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString filePath = path(name);
        tryMakePrivateFolder(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate)) return {};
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
