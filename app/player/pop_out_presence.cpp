/*
 * Exchanges the small JSON file by which a pop-out window shows that it is alive. Both directions
 * use ISO dates with milliseconds in UTC, so read accepts what write produces. The url must be
 * present as a string, yet read hands back the time alone.
 */
#include "pop_out_presence.h"

#include "core/epg/json_text_writer.h"
#include "core/util/io_error.h"
#include "core/util/whole_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<PopOutPresence> PopOutPresence::read(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte beyond the limit is asked for, so a file of 65537 bytes or more is recognised
    // without loading all of it, while 65536 bytes still pass.
    const QByteArray bytes = input.read(maxFileSize + 1);
    if (bytes.size() > maxFileSize) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(QLatin1StringView("url")).isString()) return std::nullopt;
    const QJsonValue updatedAt = object.value(QLatin1StringView("updatedAt"));
    if (!updatedAt.isString()) return std::nullopt;
    const QDateTime time = QDateTime::fromString(updatedAt.toString(), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return PopOutPresence{time.toUTC()};
}

bool PopOutPresence::write(const QString& file, const QString& url, const QDateTime& time)
{
    ByteArraySink json;
    {
        // The writer's life ends with this block, before the bytes are taken from the sink.
        JsonTextWriter out(json);
        out.raw("{\"url\":");
        out.string(QStringView(url));
        out.raw(",\"updatedAt\":");
        out.string(QStringView(time.toUTC().toString(Qt::ISODateWithMs)));
        out.raw('}');
    }
    // The URL may carry the provider's credentials: the helper makes the file the user's alone.
    try {
        writeWholeFile(file, json.bytes());
        return true;
    } catch (const IoError&) {
        return false;
    }
}
