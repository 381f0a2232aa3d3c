#pragma once

#include "core/epg/epg_filter.h"
#include "core/epg/epg_guide.h"
#include "core/epg/xmltv_guide_builder.h"

#include <QByteArray>
#include <QList>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A guide that cannot be read: malformed UTF-8 or XML, or nesting too deep. The text is Spanish.
class XmltvError : public std::runtime_error {
public:
    explicit XmltvError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Reads an XMLTV document pushed in chunks of any size and builds its guide under a filter.
// Only "channel" and "programme" elements (whole, with what they hold) are looked at; the rest is
// followed for well-formedness and passed over. The bytes must be strict UTF-8 (a leading byte
// order mark is skipped; the declared encoding is ignored). No DTD is processed and nothing is
// fetched: references to entities other than the five predefined ones are left out of the text.
// Memory stays bounded whatever the input: an element over 1 MiB is dropped (and counted), and
// nesting deeper than 256 fails the guide.
class XmltvReader {
public:
    static constexpr size_t maxElementBytes = size_t(1) << 20;
    static constexpr size_t maxDepth = 256;

    explicit XmltvReader(const PackedEpgFilter& filter);

    // Both throw XmltvError.
    void feed(std::string_view chunk);
    EpgGuide finish();

    qint64 droppedElements() const { return m_dropped; }
    qint64 bytesRead() const { return m_total; }

private:
    enum class Selected { none, channel, programme };
    enum class Field { none, displayName, title, description, category };
    enum class Long { none, tag, comment, pi, cdata, doctype };

    [[noreturn]] void fail(const char* what) const;
    void validateUtf8(std::string_view chunk);
    // Processes what m_buf holds from m_pos; stops before an incomplete token.
    void process(bool atEnd);
    bool processMarkup(bool atEnd);
    bool processOtherMarkup(bool atEnd);
    bool skipDropped(bool atEnd);
    size_t startTagEnd(std::string_view rest);
    void processText(std::string_view text);
    bool startTag(size_t end);
    void endTag(size_t end);
    void openElement(std::string_view name, std::string_view attributes, bool empty);
    void closeElement();
    void beginLong(Long kind);
    void continueLong();
    void account(size_t bytes);
    void finishSelected();

    XmltvGuideBuilder m_builder;
    std::string m_buf;  // the unfinished end of the last chunk
    std::string_view m_in; // what process() reads: m_buf, or a chunk where it lies
    size_t m_pos = 0;
    std::string m_utf8Carry;
    qint64 m_total = 0;
    qint64 m_consumed = 0; // the offset of m_in in the document
    bool m_begun = false;
    bool m_seenRoot = false;
    bool m_rootClosed = false;
    bool m_seenMarkup = false;
    std::vector<std::string> m_stack;

    // The selected element being read.
    Selected m_selected = Selected::none;
    size_t m_selectedDepth = 0; // stack size with the selected element on it
    bool m_skip = false;        // passed over: surely dropped, or too big
    bool m_skimming = false;    // dropped from its start tag: its body is skimmed, not parsed
    bool m_tooBig = false;
    size_t m_selectedBytes = 0;
    XmltvChannelElement m_channel;
    XmltvProgrammeElement m_programme;
    Field m_field = Field::none;
    size_t m_fieldDepth = 0;
    bool m_seenIcon = false;
    qint64 m_dropped = 0;

    // A token too long to hold, scanned to its end without keeping it.
    Long m_long = Long::none;
    char m_quote = 0;
    char m_lastSignificant = 0;
    int m_bracketDepth = 0;
    std::string m_longName;
    std::string m_tail; // the last bytes of a long token, to find its terminator

    // How far the pending token at m_pos was scanned, and the quote open there.
    size_t m_resume = 0;
    char m_resumeQuote = 0;
    std::string m_scratch;
    std::string m_attrName;
    std::string m_attrValue;
};

class XmltvParser {
public:
    // Reads a whole document given in chunks; throws XmltvError.
    static EpgGuide parseBytes(const QList<QByteArray>& chunks, const PackedEpgFilter& filter);
};
