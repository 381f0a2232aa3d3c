/*
 * Reads a TV list entry from JSON, writes it back and judges whether it can be used. Reading
 * rejects only text fields of the wrong type; kinds, lengths and addresses are left to problem(),
 * so an entry that was read is not yet a usable one. Writing picks the fields by kind and drops
 * those belonging to the other kind. Addresses follow the same rules as links typed by the user.
 */
#include "tv_list_entry.h"

#include "core/models/text_rules.h"
#include "core/sources/source_validation.h"
#include "core/tv_lists/json_members.h"
#include "core/tv_lists/tv_lists_format_error.h"

#include <QJsonValue>

namespace {

// These limits are compared with QString::size(), so they count UTF-16 units and not bytes.
constexpr qsizetype maxNameLength = 100;
constexpr qsizetype maxUrlLength = 2048;
constexpr qsizetype maxCredentialLength = 256;

// A missing key and a JSON null both give nothing, while a number, object or other non-text value
// throws.
std::optional<QString> entryText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw TvListsFormatError(QLatin1String(key) + QLatin1String(" no es texto"));
    return value.toString();
}

// Blank text becomes empty, not absent; an "epg" of spaces therefore ends up as an entry without a
// guide.
std::optional<QString> trimmedField(std::optional<QString> text)
{
    if (text) *text = trimText(*text);
    return text;
}

void writeTextOrNull(JsonTextWriter& out, const std::optional<QString>& text)
{
    if (text)
        out.string(*text);
    else
        out.null();
}

bool lengthWithin(const std::optional<QString>& text, qsizetype most)
{
    return text && !text->isEmpty() && text->size() <= most;
}

bool usableUrl(const std::optional<QString>& text)
{
    return lengthWithin(text, maxUrlLength) && TvListEntry::normalizeUrl(*text);
}

} // namespace

TvListEntry TvListEntry::fromJson(const QJsonObject& object)
{
    TvListEntry entry;
    entry.id = entryText(object, "id");
    entry.name = trimText(entryText(object, "name").value_or(QString()));
    entry.kind = entryText(object, "kind").value_or(QString());
    entry.url = trimmedField(entryText(object, "url"));
    entry.epg = trimmedField(entryText(object, "epg"));
    entry.server = trimmedField(entryText(object, "server"));
    // Credentials are not trimmed, since spaces at either end may belong to them.
    entry.username = entryText(object, "username");
    entry.password = entryText(object, "password");
    // Only a JSON true counts; 1, "true" or a missing key give false without an error.
    entry.active = object.value(QLatin1String("active")) == QJsonValue(true);
    return entry;
}

QByteArray TvListEntry::toJson(bool withId) const
{
    return jsonText([&](JsonTextWriter& out) { writeJson(out, withId); });
}

void TvListEntry::writeJson(JsonTextWriter& out, bool withId) const
{
    JsonMembers members(out);
    if (withId && id) members.key("id").string(*id);
    members.key("name").string(name);
    members.key("kind").string(kind);
    // Any kind but the panel one takes this branch, unknown kinds included. An absent address is
    // written as null, an absent or empty guide is left out.
    if (!isXtream()) {
        writeTextOrNull(members.key("url"), url);
        if (epg && !epg->isEmpty()) members.key("epg").string(*epg);
    } else {
        writeTextOrNull(members.key("server"), server);
        writeTextOrNull(members.key("username"), username);
        writeTextOrNull(members.key("password"), password);
    }
    // False is not written; fromJson reads the missing key as false, so the value survives the
    // round trip.
    if (active) members.key("active").raw("true");
    members.end();
}

std::optional<QString> TvListEntry::problem() const
{
    const std::optional<QString> invalid = QStringLiteral("invalid");
    if (kind != QLatin1String("m3u") && !isXtream()) return invalid;
    // Only the upper limit is tested, so an empty name is accepted.
    if (name.size() > maxNameLength) return invalid;
    if (isXtream()) {
        if (!usableUrl(server) || !lengthWithin(username, maxCredentialLength) ||
            !lengthWithin(password, maxCredentialLength))
            return invalid;
        return std::nullopt;
    }
    if (!usableUrl(url)) return invalid;
    // The guide is optional, but once it has text it must pass the same test as the list's
    // address.
    if (epg && !epg->isEmpty() && !usableUrl(epg)) return invalid;
    return std::nullopt;
}

std::optional<QString> TvListEntry::normalizeUrl(const QString& text)
{
    if (SourceValidation::urlError(text)) return std::nullopt;
    return SourceValidation::normalizeUrl(text);
}
