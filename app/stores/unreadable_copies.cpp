#include "app/stores/unreadable_copies.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "core/util/whole_file.h"

QString keepUnreadableAside(const QString& file, const QDateTime& now)
{
    const QFileInfo info(file);
    const QString base = info.fileName() + QStringLiteral(".unreadable");
    const QString stamped = base + u'-' + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QDir folder = info.absoluteDir();
    // After the highest number of the same second: a name freed by the bound below is never
    // taken again, or the newest copy would sort as the oldest.
    QString name = stamped;
    int highest = folder.exists(stamped) ? 1 : 0;
    for (const QString& taken : folder.entryList({stamped + QStringLiteral("-*")}, QDir::Files | QDir::Hidden))
        highest = std::max(highest, taken.mid(stamped.size() + 1).toInt());
    if (highest > 0) name = stamped + u'-' + QString::number(highest + 1);
    const QString aside = folder.filePath(name);
    replaceFile(file, aside);

    // The stamps sort by time; a number sorts after its stamp as it came later, and the old
    // version's bare name comes first.
    QStringList copies = folder.entryList({base, base + QStringLiteral("-*")}, QDir::Files | QDir::Hidden);
    std::sort(copies.begin(), copies.end(), [&base](const QString& a, const QString& b) {
        if ((a == base) != (b == base)) return a == base;
        const auto key = [](const QString& name) {
            // "…Z-12" after "…Z-9": compare the stamp, then the number.
            const qsizetype zed = name.lastIndexOf(u'Z');
            const QString stamp = zed < 0 ? name : name.left(zed + 1);
            const int number = zed < 0 ? 0 : name.mid(zed + 2).toInt();
            return std::make_pair(stamp, number);
        };
        return key(a) < key(b);
    });
    for (qsizetype i = 0; i + maxUnreadableCopies < copies.size(); ++i)
        folder.remove(copies[i]);
    return aside;
}
