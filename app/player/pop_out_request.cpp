/*
 * Turns a pop-out request into JSON and back, and vets the paths a window process receives on its
 * command line. The JSON is written by hand in a fixed key order and read in one walk with
 * simdjson, where small helpers turn values into text, a start time or a language. fromArgs joins
 * the steps: find the argument, read the file within the size limit, parse it, then delete its
 * folder. Both argument readers leave it to ownTemporaryFolder to decide whether a folder is one
 * the program may touch.
 */
#include "pop_out_request.h"

#include "core/epg/json_text_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <simdjson.h>

#include <limits>

namespace od = simdjson::ondemand;

namespace {

QString utf8Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A header value as text: strings as they are, anything else as its JSON text (7 -> "7").
std::optional<QString> headerValueText(od::value value)
{
    std::string_view text;
    od::json_type type;
    if (value.type().get(type)) return std::nullopt;
    if (type == od::json_type::string) {
        if (value.get_string().get(text)) return std::nullopt;
        return utf8Text(text);
    }
    // Nested objects and arrays pass as raw JSON too. The trim drops white space around the raw
    // text, so a 7 followed by a space still gives "7".
    if (simdjson::to_json_string(value).get(text)) return std::nullopt;
    return utf8Text(text).trimmed();
}

// A string member's value, none for null; false for any other type.
bool optionalString(od::value value, std::optional<QString>& out)
{
    out.reset();
    od::json_type type;
    if (value.type().get(type)) return false;
    // Null leaves the value empty, exactly as if the member were absent.
    if (type == od::json_type::null) return true;
    std::string_view text;
    if (type != od::json_type::string || value.get_string().get(text)) return false;
    out = utf8Text(text);
    return true;
}

// Whole milliseconds above zero, written as an integer ("1500", never "1500.0"); else zero.
std::chrono::microseconds startOf(od::value value)
{
    od::number_type type;
    int64_t ms = 0;
    if (value.get_number_type().get(type) || type != od::number_type::signed_integer) return {};
    // The upper bound keeps the conversion to microseconds, a multiplication by 1000, inside 64
    // bits: 1500 becomes 1500000, while anything above 9223372036854775 gives zero.
    if (value.get_int64().get(ms) || ms <= 0 || ms > std::numeric_limits<int64_t>::max() / 1000) return {};
    return std::chrono::milliseconds(ms);
}

// Keeps what stands before the first separator: "es-MX" and "es_MX" both give "es". A text that is
// empty or begins with a separator gives none.
std::optional<AppLocale> localeOf(std::string_view text)
{
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    const QString language = utf8Text(text).section(separator, 0, 0);
    if (language.isEmpty()) return std::nullopt;
    return AppLocale{language, {}, {}};
}

// The comparison by text comes first; symbolic links are resolved only when it fails. A path that
// does not exist has an empty canonical path, and the emptiness check keeps two missing folders
// from counting as the same one.
bool sameFolder(const QString& a, const QString& b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b)) return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The first match wins. An argument that is the bare prefix gives an empty string rather than
// none, so callers have to test for both.
std::optional<QString> argumentValue(const QStringList& arguments, QLatin1StringView prefix)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix)) return argument.mid(prefix.size());
    }
    return std::nullopt;
}

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The size is tested before and after reading: the first test spares the read, the second
    // catches a file that grew in between or reported a smaller size than it delivers.
    if (file.size() > PopOutRequest::maxFileSize) return std::nullopt;
    QByteArray bytes = file.read(PopOutRequest::maxFileSize + 1);
    if (bytes.size() > PopOutRequest::maxFileSize) return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QString> ownTemporaryFolder(const QString& folder, const QString& prefix)
{
    if (folder.isEmpty()) return std::nullopt;
    // Cleaned first: "x/../y" is judged, and later deleted, as the path it names lexically, never
    // as wherever a symbolic link "x" would lead.
    const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString name = info.fileName();
    // The bare prefix is refused as well: at least one character has to follow it.
    if (!name.startsWith(prefix) || name.size() == prefix.size()) return std::nullopt;
    // The folder itself may not be a link, but the temporary folder may be reached through one,
    // since sameFolder also compares resolved paths.
    if (info.isSymLink() || !sameFolder(info.absolutePath(), QDir::tempPath())) return std::nullopt;
    return info.filePath();
}

// The item must be set: it is dereferenced without a check.
QByteArray PopOutRequest::toJson() const
{
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        const Channel& channel = *item;
        out.raw("{\"name\":");
        out.string(channel.nameView());
        out.raw(",\"url\":");
        out.string(QStringView(channel.url()));
        out.raw(",\"headers\":{");
        bool first = true;
        const QMap<QString, QString>& headers = channel.headers();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            if (!first) out.raw(',');
            first = false;
            out.string(QStringView(it.key()));
            out.raw(':');
            out.string(QStringView(it.value()));
        }
        out.raw('}');
        if (const std::optional<QString> logo = channel.logo()) {
            out.raw(",\"logo\":");
            out.string(QStringView(*logo));
        }
        if (const std::optional<QString>& group = channel.group()) {
            out.raw(",\"group\":");
            out.string(QStringView(*group));
        }
        // The cast drops fractions of a millisecond: 1500900 microseconds become 1500, and 999
        // become 0, which leaves the key out so that the window starts from the beginning.
        const auto startMs = std::chrono::duration_cast<std::chrono::milliseconds>(start).count();
        if (startMs > 0) {
            out.raw(",\"startMs\":");
            out.integer(startMs);
        }
        if (locale) {
            out.raw(",\"locale\":");
            out.string(QStringView(locale->toTag()));
        }
        out.raw('}');
    }
    return sink.bytes();
}

std::optional<PopOutRequest> PopOutRequest::fromJson(QByteArrayView json)
{
    // simdjson rather than Qt's reader: Qt reads 1500.0 as the integer 1500, and "startMs" must
    // tell them apart.
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    // On-demand values are views into the padded copy and the parser's buffers, so both must
    // outlive the walk, and each text that is kept is copied into a QString.
    od::parser parser;
    od::document document;
    od::object object;
    if (parser.iterate(padded).get(document) || document.get_object().get(object)) return std::nullopt;

    ChannelFields channel;
    PopOutRequest request;
    bool hasName = false;
    bool hasUrl = false;
    // Every member is read, so a later duplicate replaces an earlier one.
    for (auto member : object) {
        od::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key)) return std::nullopt;
        od::value value = field.value();
        std::string_view text;
        if (key == "name") {
            // get returns an error code, zero on success, hence the negation. A later member of
            // the wrong type also clears an earlier good one: {"name":"A","name":7} ends without a
            // name and is refused.
            hasName = !value.get_string().get(text);
            channel.name = hasName ? utf8Text(text) : QString();
        } else if (key == "url") {
            hasUrl = !value.get_string().get(text) && !text.empty();
            channel.url = hasUrl ? utf8Text(text) : QString();
        } else if (key == "headers") {
            // Cleared first, so a repeated "headers" replaces the former set instead of merging
            // with it. A value that is not an object leaves the set empty and is no error.
            channel.headers.clear();
            od::object headers;
            if (value.get_object().get(headers)) continue;
            for (auto header : headers) {
                od::field headerField;
                std::string_view name;
                if (std::move(header).get(headerField) || headerField.unescaped_key().get(name))
                    return std::nullopt;
                const std::optional<QString> headerValue = headerValueText(headerField.value());
                if (!headerValue) return std::nullopt;
                channel.headers.insert(utf8Text(name), *headerValue);
            }
        } else if (key == "logo") {
            if (!optionalString(value, channel.logo)) return std::nullopt;
        } else if (key == "group") {
            if (!optionalString(value, channel.group)) return std::nullopt;
        } else if (key == "startMs") {
            request.start = startOf(value);
        } else if (key == "locale") {
            request.locale = value.get_string().get(text) ? std::nullopt : localeOf(text);
        }
    }
    // Tested only after the walk, because a later duplicate can still change either flag.
    if (!hasName || !hasUrl) return std::nullopt;
    request.item = Channel::create(channel);
    return request;
}

std::optional<PopOutRequest> PopOutRequest::fromArgs(const QStringList& arguments)
{
    const std::optional<QString> path = argumentValue(arguments, QLatin1StringView(requestArgument));
    if (!path) return std::nullopt;
    std::optional<PopOutRequest> request;
    if (const std::optional<QByteArray> bytes = readSmallFile(*path)) request = fromJson(*bytes);
    if (path->isEmpty()) return request;
    // The path is cleaned as text before its parent is taken. The file has been read by now, so
    // its folder can go even when parsing failed.
    const QString folder = QFileInfo(QDir::cleanPath(QFileInfo(*path).absoluteFilePath())).absolutePath();
    if (const auto own = ownTemporaryFolder(folder, QString::fromLatin1(folderPrefix)))
        QDir(*own).removeRecursively();
    return request;
}

std::optional<QString> PopOutRequest::presenceFileFromArgs(const QStringList& arguments)
{
    const std::optional<QString> path = argumentValue(arguments, QLatin1StringView(presenceArgument));
    if (!path || path->isEmpty()) return std::nullopt;
    // "window_12.json" passes; "window_.json" and "window_1.json.bak" do not.
    static const QRegularExpression fileName(QStringLiteral("^window_[0-9]+\\.json$"));
    const QFileInfo info(QDir::cleanPath(QFileInfo(*path).absoluteFilePath()));
    if (!fileName.match(info.fileName()).hasMatch()) return std::nullopt;
    const auto folder = ownTemporaryFolder(info.absolutePath(), QString::fromLatin1(presenceFolderPrefix));
    if (!folder) return std::nullopt;
    // Rebuilt from the vetted folder and name, so the caller gets the path that was checked and
    // not the raw argument.
    return QDir::toNativeSeparators(QDir(*folder).filePath(info.fileName()));
}
