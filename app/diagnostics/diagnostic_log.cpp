#include "diagnostic_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <unistd.h>

#include "app/diagnostics/frame_counter.h"
#include "core/util/console_log.h"
#include "core/util/url_redaction.h"
#include "core/util/whole_file.h"

DiagnosticLog diagnosticLog;

namespace {

std::chrono::system_clock::time_point systemNow()
{
    return std::chrono::system_clock::now();
}

struct OpenFailure {
    QString reason;
};

// One entry is one line: breaks inside a text are written as escapes, so every line of the file
// starts with its time.
QString oneLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\v':
        case u'\f':
        case 0x85:
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString formatDiagnosticTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    // floor, so times before 1970 still split into a millisecond and a non-negative rest
    const auto ms = floor<milliseconds>(sinceEpoch);
    const qint64 micros = (sinceEpoch - duration_cast<microseconds>(ms)).count();
    QString text = QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::LocalTime)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString operatingSystemVersion()
{
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
}

DiagnosticLog::DiagnosticLog(QString filePath, Clock clock)
    : filePath_(std::move(filePath)), clock_(std::move(clock))
{
}

DiagnosticLog DiagnosticLog::open(const QString& folder, const QString& versionLabel, Clock clock)
{
    if (!clock) clock = systemNow;
    try {
        if (!tryMakePrivateFolder(folder))
            throw OpenFailure{QStringLiteral("no se puede crear la carpeta ") + folder};
        const QString path = QDir(folder).filePath(QString::fromLatin1(fileName));
        // Logs of older versions were made with the umask's modes.
        narrowToOwner(path);
        narrowToOwner(path + QStringLiteral(".1"));
        const QFileInfo info(path);
        if (info.exists() && info.size() > rotateAbove) {
            const QString older = path + QStringLiteral(".1");
            if (QFileInfo::exists(older) && !QFile::remove(older))
                throw OpenFailure{QStringLiteral("no se puede borrar ") + older};
            QFile current(path);
            if (!current.rename(older)) throw OpenFailure{current.errorString()};
        }
        DiagnosticLog log(path, std::move(clock));
        const QString label = versionLabel.isEmpty() ? QStringLiteral("?") : versionLabel;
        const QString session = QStringLiteral("--- sesión nueva · versión ") + label +
                                QStringLiteral(" · ") + operatingSystemVersion();
        if (!log.append(log.line(session)))
            throw OpenFailure{QStringLiteral("no se puede escribir en ") + path};
        startFrameCounting();
        return log;
    } catch (const OpenFailure& failure) {
        consoleLine(QStringLiteral("Sin registro de diagnóstico: ") + redactUrls(failure.reason));
        return {};
    }
}

QByteArray DiagnosticLog::line(const QString& text) const
{
    return (formatDiagnosticTime(clock_()) + u' ' + oneLine(redactUrls(text)) + u'\n').toUtf8();
}

bool DiagnosticLog::append(const QByteArray& line) const
{
    QFile file(filePath_);
    if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Append)) return false;
    if (file.write(line) != line.size() || !file.flush()) return false;
    // The log is read after crashes and power cuts: the line must be on disk, not in a cache.
    return ::fdatasync(file.handle()) == 0;
}

void DiagnosticLog::write(const QString& text) const
{
    if (!hasFile()) return;
    append(line(text));
}
