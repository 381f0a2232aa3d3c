/*
 * Converts the phone's change sets and the television's state and results between structs and
 * JSON. Reading is strict about the frame, where a bad cid or ops list throws, and lenient inside
 * an op, where a member of the wrong type is left unset for later code to judge. Writing nests:
 * each toJson opens one JSON text and hands the same writer down to the writeJson of its parts.
 */
#include "tv_lists_messages.h"

#include "core/models/text_rules.h"
#include "core/tv_lists/json_members.h"
#include "core/tv_lists/tv_lists_format_error.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// "0a1b2c3d" passes; "0A1B2C3D" does not, because upper-case digits are refused.
bool isChangeSetId(const QJsonValue& value)
{
    if (!value.isString()) return false;
    const QString text = value.toString();
    if (text.size() != 8) return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!isAsciiDigit(u) && !(u >= 'a' && u <= 'f')) return false;
    }
    return true;
}

} // namespace

TvListsOp TvListsOp::fromJson(const QJsonObject& object)
{
    TvListsOp op;
    op.op = object.value(QLatin1String("op")).toString();
    if (const QJsonValue id = object.value(QLatin1String("id")); id.isString()) op.id = id.toString();
    if (const QJsonValue name = object.value(QLatin1String("name")); name.isString())
        op.name = trimText(name.toString());
    // A list that is not an object is ignored, but an object with a malformed member throws from
    // TvListEntry::fromJson, and that ends the reading of the whole change set.
    if (const QJsonValue list = object.value(QLatin1String("list")); list.isObject())
        op.list = TvListEntry::fromJson(list.toObject());
    return op;
}

QByteArray TvListsOp::toJson() const
{
    return jsonText([&](JsonTextWriter& out) { writeJson(out); });
}

void TvListsOp::writeJson(JsonTextWriter& out) const
{
    JsonMembers members(out);
    members.key("op").string(op);
    if (id) members.key("id").string(*id);
    if (name) members.key("name").string(*name);
    // The entry goes out without its own id, since the op names its playlist under "id".
    if (list) list->writeJson(members.key("list"), false);
    members.end();
}

TvListsChanges TvListsChanges::fromJson(const QJsonObject& object)
{
    TvListsChanges changes;
    const QJsonValue cid = object.value(QLatin1String("cid"));
    if (!isChangeSetId(cid)) throw TvListsFormatError(QStringLiteral("cid"));
    changes.cid = cid.toString();
    const QJsonValue ops = object.value(QLatin1String("ops"));
    // toArray gives an empty array for any other kind of value. Between 1 and 10 items pass; 0 or
    // 11 throw.
    const QJsonArray items = ops.toArray();
    if (!ops.isArray() || items.isEmpty() || items.size() > maxOps)
        throw TvListsFormatError(QStringLiteral("ops"));
    // An item that is not an object becomes a blank op instead of being dropped, so later ops keep
    // their positions. That matters because a TvListsOpResult carries no index of its op.
    for (const QJsonValue& item : items)
        changes.ops.append(item.isObject() ? TvListsOp::fromJson(item.toObject()) : TvListsOp{});
    return changes;
}

QByteArray TvListsChanges::toJson() const
{
    return jsonText([&](JsonTextWriter& out) {
        JsonMembers members(out);
        members.key("t").string(std::string_view("changes"));
        members.key("cid").string(cid);
        writeJsonArray(members.key("ops"), ops,
                       [](JsonTextWriter& w, const TvListsOp& op) { op.writeJson(w); });
        members.end();
    });
}

QStringList TvListsState::defaultCaps()
{
    return {QStringLiteral("add"), QStringLiteral("rename"), QStringLiteral("edit"),
            QStringLiteral("delete")};
}

QByteArray TvListsState::toJson() const
{
    return jsonText([&](JsonTextWriter& out) {
        JsonMembers members(out);
        members.key("t").string(std::string_view("state"));
        members.key("rev").integer(rev);
        writeJsonArray(members.key("caps"), caps,
                       [](JsonTextWriter& w, const QString& cap) { w.string(cap); });
        members.key("max_lists").integer(maxLists);
        // Ids are included here so the phone can name a playlist in its later ops.
        writeJsonArray(members.key("lists"), lists,
                       [](JsonTextWriter& w, const TvListEntry& entry) { entry.writeJson(w, true); });
        members.end();
    });
}

void TvListsOpResult::writeJson(JsonTextWriter& out) const
{
    JsonMembers members(out);
    if (ok) {
        members.key("ok").raw("true");
        if (id) members.key("id").string(*id);
    } else {
        members.key("ok").raw("false");
        members.key("error").string(error);
    }
    members.end();
}

TvListsResult TvListsResult::unreadable(qint64 rev)
{
    // With no readable change set there is neither a cid nor a count of ops, so one "invalid"
    // result stands for the whole envelope.
    return {QString(), rev, {TvListsOpResult::failed(QStringLiteral("invalid"))}};
}

QByteArray TvListsResult::toJson() const
{
    return jsonText([&](JsonTextWriter& out) {
        JsonMembers members(out);
        members.key("t").string(std::string_view("result"));
        members.key("cid").string(cid);
        members.key("rev").integer(rev);
        writeJsonArray(members.key("results"), results,
                       [](JsonTextWriter& w, const TvListsOpResult& result) { result.writeJson(w); });
        members.end();
    });
}
