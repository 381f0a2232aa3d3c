/*
 * The writer and the recogniser of temporary names must change together: the pattern's first shape
 * is what temporaryPathFor builds.
 */
#include "core/util/temporary_files.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

QString temporaryPathFor(const QString& target)
{
    quint32 words[3];
    QRandomGenerator::system()->fillRange(words);
    QString digits;
    // Each word is padded to 8 digits (0x1f gives "0000001f"), so three always make the 24 the
    // pattern expects.
    for (const quint32 word : words)
        digits += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return target + QLatin1Char('.') + digits + QStringLiteral(".tmp");
}

bool isTemporaryFileName(const QString& fileName)
{
    // Anchored at both ends, so an unrelated "notes.tmp" does not match.
    static const QRegularExpression shapes(QStringLiteral(
        "^(?:.+\\.[0-9a-f]{24}"
        "|store\\.json|preferences\\.json|secrets\\.bin|secrets\\.key"
        "|playlist_[A-Za-z0-9_.-]+_[0-9a-f]{12}\\.vlist"
        "|(?:categories|organized)_[A-Za-z0-9_.-]+\\.json\\.gz"
        ")\\.tmp$"));
    return shapes.match(fileName).hasMatch();
}
