#pragma once

#include "core/epg/json_text_writer.h"

#include <string_view>

// Writes the members of one JSON object in the order they are given (QJsonObject would sort
// them): `key` writes the separator and the name, the caller then writes the value.
class JsonMembers {
public:
    explicit JsonMembers(JsonTextWriter& out) : m_out(out) { m_out.raw('{'); }
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    JsonTextWriter& key(std::string_view name)
    {
        if (!m_first) m_out.raw(',');
        m_first = false;
        m_out.string(name);
        m_out.raw(':');
        return m_out;
    }
    void end() { m_out.raw('}'); }

private:
    JsonTextWriter& m_out;
    bool m_first = true;
};

// The UTF-8 text that `write(JsonTextWriter&)` produces.
template <typename Write> QByteArray jsonText(Write write)
{
    ByteArraySink sink;
    {
        JsonTextWriter out(sink);
        write(out);
    }
    return sink.bytes();
}

// A JSON array of the items, each written by `writeItem(out, item)`.
template <typename Items, typename WriteItem>
void writeJsonArray(JsonTextWriter& out, const Items& items, WriteItem writeItem)
{
    out.raw('[');
    bool first = true;
    for (const auto& item : items) {
        if (!first) out.raw(',');
        first = false;
        writeItem(out, item);
    }
    out.raw(']');
}
