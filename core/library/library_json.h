#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "core/epg/json_text_writer.h"
#include "core/library/library_time.h"

namespace simdjson::dom {
class element;
}

// Pieces of the library's JSON forms shared by progress, history, favorites and viewing logs.

// The time as a JSON text in the library's UTC form.
void writeLibraryTime(JsonTextWriter& out, LibraryTime time);
// An item's "k": a non-empty text, else nothing.
std::optional<QString> libraryKeyOf(const simdjson::dom::element& item);
// An item's "t", read leniently: a value that is not a text is read in its JSON text form.
std::optional<LibraryTime> libraryTimeOfItem(const simdjson::dom::element& item);

// [{"k": key, "t": time}, …] of entries with `key` and `time`, in their order.
template <typename Entries> void writeKeyTimeList(JsonTextWriter& out, const Entries& entries)
{
    out.raw('[');
    bool first = true;
    for (const auto& entry : entries) {
        out.raw(first ? "{\"k\":" : ",{\"k\":");
        first = false;
        out.string(QStringView(entry.key));
        out.raw(",\"t\":");
        writeLibraryTime(out, entry.time);
        out.raw('}');
    }
    out.raw(']');
}

// A setting that maps source ids to books: {"<source id>": book, …} in the list's order.
template <typename Book> QString librarySettingText(const QList<std::pair<QString, Book>>& books)
{
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        out.raw('{');
        bool first = true;
        for (const auto& [source, book] : books) {
            if (!first) out.raw(',');
            first = false;
            out.string(QStringView(source));
            out.raw(':');
            book.writeJson(out);
        }
        out.raw('}');
    }
    return QString::fromUtf8(sink.bytes());
}

// Calls `member` with each source id and value of such a setting's text; nothing when the text
// is not a JSON object.
void forEachLibrarySource(const QString& text,
                          const std::function<void(const QString& source, const simdjson::dom::element& value)>& member);

// A book's JSON text.
template <typename Book> QByteArray libraryJsonOf(const Book& book)
{
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        book.writeJson(out);
    }
    return sink.bytes();
}
