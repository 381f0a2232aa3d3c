#pragma once

#include "core/m3u/category_refiner.h"
#include "core/m3u/m3u_extinf_scan.h"
#include "core/m3u/m3u_parser.h"
#include "core/util/same_bytes.h"
#include "core/util/utf8_decoder.h"
#include "core/models/channel.h"
#include "core/models/channel_builder.h"
#include "core/models/interned_texts.h"
#include "core/models/playlist.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Interprets the lines of an M3U playlist and collects its header and entries. Lines arrive
// as UTF-8 bytes without their line feed; the description lines of an entry (#EXTINF,
// #EXTGRP, #EXTVLCOPT) may come in any order before its URL line.
class M3uAccumulator {
public:
    using Sink = std::function<void(const ChannelPtr&)>;

    // cap: the most entries to keep (none: no limit). sink: receives each finished entry
    // instead of the list. refiner: regroups entries by the panel's categories.
    explicit M3uAccumulator(std::optional<qint64> cap = std::nullopt, Sink sink = {},
                            std::unique_ptr<CategoryRefiner> refiner = {});
    ~M3uAccumulator();
    M3uAccumulator(const M3uAccumulator&) = delete;
    M3uAccumulator& operator=(const M3uAccumulator&) = delete;

    void addLine(QByteArrayView utf8Line);
    void addLine(QStringView line) { addLine(QByteArrayView(line.toUtf8())); }

    // The playlist so far: the kept entries (none with a sink), the header, its guide URLs,
    // the refiner's category order and the omitted count. The catalog is built on first use.
    PlaylistPtr build() const;

    const QMap<QString, QString>& header() const { return m_header; }
    QStringList epgUrls() const { return M3uParser::epgUrls(m_header); }
    QStringList categoryOrder() const;
    // Entries kept so far: in the list, or handed to the sink.
    qint64 kept() const { return m_sink ? m_streamed : qint64(m_channels.size()); }
    // Entries dropped because the cap was reached.
    qint64 omitted() const { return m_omitted; }

    // For a parse in parts (see M3uChunkedParser). The lines that follow come after the file's
    // first line, which alone may start with a byte order mark.
    void continueInsideTheFile() { m_firstLine = false; }
    // Hands over the entries kept so far (without a sink) and keeps none.
    QList<ChannelPtr> takeChannels() { return std::exchange(m_channels, {}); }
    // How many header lines (#EXTM3U) were read: the last one sets the header.
    quint64 headerLines() const { return m_headerLines; }
    // Whether an entry is complete after this line (its URL line): nothing of an entry is pending
    // then, and the lines that follow can be read by another accumulator.
    static bool endsEntry(QByteArrayView utf8Line)
    {
        const QByteArrayView line = M3uParser::trimmed(utf8Line);
        return !line.isEmpty() && line[0] != '#';
    }

private:
    // The #EXTINF attributes the entries use; any other attribute is read past.
    enum Attr {
        tvgId,
        tvgName,
        tvgLogo,
        groupTitle,
        tvgChno,
        channelNumber,
        catchup,
        catchupDays,
        catchupSource,
        tvgCountry,
        tvgLanguage,
        attrCount
    };
    struct Span {
        qsizetype offset = 0;
        qsizetype length = -1; // -1: absent
    };
    // A header value of an #EXTVLCOPT line, well-formed UTF-8. A new value is written beside
    // the kept one while it is checked, and kept only once it proves safe: an unsafe later line
    // leaves the earlier value in place, and no value is copied twice.
    struct HeaderValue {
        std::array<QByteArray, 2> buffers;
        quint8 at = 0; // the buffer that holds the value
        bool given = false;

        const QByteArray& value() const { return buffers[at]; }
        QByteArray& spare() { return buffers[at ^ 1]; }
        void keepSpare()
        {
            at ^= 1;
            given = true;
        }
    };
    // The entry being described until its URL line arrives. Owns copies of the bytes it
    // refers to, since its lines may come from earlier chunks; buffers are reused.
    struct Pending {
        QByteArray extinf; // attribute part and title of the last #EXTINF line, and zero bytes after
        std::array<Span, attrCount> attrs{}; // valid where `present` has their bit
        quint32 present = 0;
        Span title;       // trimmed
        QByteArray group; // #EXTGRP, trimmed
        bool hasGroup = false;
        HeaderValue userAgent;
        HeaderValue referer;

        void reset();
        // Absent (length -1) unless the last #EXTINF line gave it: one word to clear per entry.
        Span attr(Attr a) const { return (present >> a) & 1 ? attrs[a] : Span{}; }
        QByteArrayView view(Span span) const
        {
            return QByteArrayView(extinf).sliced(span.offset, span.length);
        }
    };

    static std::optional<Attr> attrOf(QByteArrayView name);
    void applyExtInf(QByteArrayView rest);
    void applyVlcOption(QByteArrayView rest);
    void addEntry(QByteArrayView url);
    ChannelPtr buildEntry(QByteArrayView url);
    // Trimmed, non-empty bytes of an attribute; empty view when absent or blank.
    QByteArrayView nonBlank(Attr attr) const;
    // The same inline, for the texts lists hold once per entry when they hold them at all (the
    // catch-up's): the call would cost about what the work does.
    __attribute__((always_inline)) QByteArrayView nonBlankInline(Attr attr) const
    {
        const Span span = m_pending.attr(attr);
        return span.length < 0 ? QByteArrayView() : M3uParser::trimmed(m_pending.view(span));
    }
    // The last bytes looked up and their stored text: neighbouring entries mostly repeat
    // their group, country and language, so most lookups end here.
    struct LastText {
        QByteArray bytes;
        QString text;
        bool matches(QByteArrayView b) const { return !text.isNull() && sameBytes(bytes, b); }
    };
    // The stored texts: valid until the next lookup of the same kind.
    const QString& groupText(QByteArrayView bytes);
    const QString& groupText(const QString& text);
    // Inline for the usual case: every entry of some lists has the same catch-up type.
    const QString& catchupTypeText(QByteArrayView bytes)
    {
        return m_lastCatchupType.matches(bytes) ? m_lastCatchupType.text : newCatchupTypeText(bytes);
    }
    const QString& newCatchupTypeText(QByteArrayView bytes);
    const QString* shared(QByteArrayView bytes, LastText& last); // null: none

    std::optional<qint64> m_cap;
    Sink m_sink;
    std::unique_ptr<CategoryRefiner> m_refiner;
    qint64 m_streamed = 0;
    qint64 m_omitted = 0;
    QMap<QString, QString> m_header;
    QList<ChannelPtr> m_channels;
    ChannelBuilder m_builder; // entries share their repeated parts
    QSet<QString> m_groups;   // one stored text per group name of this parse
    QSet<QString> m_interned; // country and language texts, emptied past 2000
    LastText m_lastGroup;
    LastText m_lastCountry;
    LastText m_lastLanguage;
    InternedTexts m_catchupTypes;
    LastText m_lastCatchupType;
    Pending m_pending;
    M3uExtInfScan m_scan; // the quote masks of the last #EXTINF line
    // The fields handed to the builder, reused from entry to entry: the group, country and
    // language a run repeats stay in place.
    ChannelBuilder::Utf8Fields m_fields;
    bool m_firstLine = true;
    quint64 m_headerLines = 0;
    Utf8Decoder m_decoder;
    // Well-formed copies of texts that were not (each text of an entry has its own).
    QByteArray m_repairedUrl, m_repairedTvgId, m_repairedTvgName, m_repairedTitle, m_repairedLogo;
    QByteArray m_repairedUserAgent, m_repairedReferer;
    // The header names, held here: a function's static would be looked up once per entry.
    const QString m_userAgentKey = QStringLiteral("User-Agent");
    const QString m_refererKey = QStringLiteral("Referer");
};
