#pragma once

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

// Files of the program's folders hold credentials: every file must be 0600 (0700 for a program
// it installed) and every folder 0700.
// Gives each path under `root` (the root included) that breaks that, with its mode.
inline QStringList pathsNotPrivate(const QString& root)
{
    QStringList wrong;
    const auto check = [&wrong](const QString& path) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return;
        if (S_ISLNK(info.st_mode)) return;
        const mode_t mode = info.st_mode & 07777;
        const bool ownerOnly = S_ISDIR(info.st_mode) ? mode == 0700 : (mode == 0600 || mode == 0700);
        if (!ownerOnly)
            wrong.append(
                QStringLiteral("%1 (%2)").arg(path).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0')));
    };
    check(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    return wrong;
}
