/*
 * Builds a reminder from a channel and a programme, derives its id, and carries it to JSON and
 * back. Writing streams the fields straight into the writer, while reading checks each field's
 * type and gives a reminder only when all five are acceptable. The one-letter keys must stay the
 * same in both directions.
 */
#include "core/epg/programme_reminder.h"

#include "core/models/library_keys.h"

#include <QCborValue>
#include <QJsonObject>

namespace {

// The JSON reader keeps a whole number that fits 64 bits as an integer; a fraction, or a number
// too large, stays a double and is refused.
std::optional<EpgTime> millisField(const QJsonObject& object, QLatin1StringView key)
{
    const QCborValue value = QCborValue::fromJsonValue(object.value(key));
    // A missing key arrives here as an undefined value, so it is refused just like a text or a
    // fraction.
    if (!value.isInteger()) return std::nullopt;
    return EpgTime::fromMillis(value.toInteger());
}

} // namespace

ProgrammeReminder ProgrammeReminder::of(const Channel& channel, const Programme& programme)
{
    return ProgrammeReminder{contentKey(channel), channel.name(), programme.title, programme.start,
                             programme.stop};
}

QString ProgrammeReminder::id() const
{
    // Key "a" with start 5000 gives "a|5000". The number holds no "|", so the last one always ends
    // the key, even if the key has some of its own.
    return channelKey + QLatin1Char('|') + QString::number(start.millis());
}

void ProgrammeReminder::toJson(JsonTextWriter& out) const
{
    out.raw(R"({"k":)");
    out.string(channelKey);
    out.raw(R"(,"n":)");
    out.string(channelName);
    out.raw(R"(,"t":)");
    out.string(title);
    out.raw(R"(,"s":)");
    out.integer(start.millis());
    out.raw(R"(,"e":)");
    out.integer(end.millis());
    out.raw('}');
}

std::optional<ProgrammeReminder> ProgrammeReminder::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue key = object.value(QLatin1StringView("k"));
    const QJsonValue name = object.value(QLatin1StringView("n"));
    const QJsonValue title = object.value(QLatin1StringView("t"));
    if (!key.isString() || !name.isString() || !title.isString()) return std::nullopt;
    const std::optional<EpgTime> start = millisField(object, QLatin1StringView("s"));
    const std::optional<EpgTime> end = millisField(object, QLatin1StringView("e"));
    // One bad time refuses the whole reminder; no default is put in its place.
    if (!start || !end) return std::nullopt;
    return ProgrammeReminder{key.toString(), name.toString(), title.toString(), *start, *end};
}
