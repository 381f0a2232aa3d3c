#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// A file put in place by a rename survives a power cut only once its folder is flushed too:
// every writer of the program renames through whole_file's replaceFile (or writeWholeFile),
// which does both. A new rename elsewhere fails this check.
TEST(DurableWriters, OnlyTheOneHelperRenamesFilesIntoPlace)
{
    // Places that rename on purpose without needing the folder flushed.
    const QStringList allowed{
        QStringLiteral("core/util/whole_file.cpp"),
        QStringLiteral("app/diagnostics/diagnostic_log.cpp"), // rotating the log: losing it is harmless
        // A finished download moves into the user's folder without replacing a file there
        // (renameat2 with RENAME_NOREPLACE), which replaceFile does not offer.
        QStringLiteral("core/downloads/download_manager.cpp"),
    };
    // ".rename()" without arguments reads the channel edits' renames, and "Class::rename(" defines a
    // member of that name; neither moves a file.
    static const QRegularExpression rename(
        QStringLiteral(R"(((?<![A-Za-z0-9_])::rename\s*\(|std::rename\s*\(|QFile::rename\s*\(|QSaveFile|\.rename\s*\((?!\s*\))))"));
    QStringList offenders;
    const QString root = QStringLiteral(VEXILO_SOURCE_DIR);
    for (const QString& folder : {QStringLiteral("core"), QStringLiteral("app")}) {
        QDirIterator files(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(root.size() + 1);
            if (allowed.contains(relative)) continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            if (rename.match(text).hasMatch()) offenders.append(relative);
        }
    }
    EXPECT_EQ(offenders, QStringList());
}
