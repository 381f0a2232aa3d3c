#include "epg_snapshot_codec.h"

#include "core/epg/epg_guide_json.h"
#include "core/epg/json_text_writer.h"
#include "core/epg/large_memory.h"
#include "core/util/gzip.h"
#include "core/util/whole_file.h"

#include <QFile>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace od = simdjson::ondemand;

namespace {

// The most a snapshot file may inflate to; a damaged size field never asks for more.
constexpr qint64 maxInflated = qint64(4) << 30;

// Deflates what it is given into a gzip stream written to a file.
class GzipFileSink final : public ByteSink {
public:
    explicit GzipFileSink(QFile& file) : m_file(file)
    {
        m_ok = deflateInit2(&m_zlib, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipFileSink() { deflateEnd(&m_zlib); }

    void write(std::string_view bytes) override { pump(bytes, Z_NO_FLUSH); }
    bool finish()
    {
        pump({}, Z_FINISH);
        return m_ok;
    }

private:
    void pump(std::string_view bytes, int flush)
    {
        if (!m_ok) return;
        m_zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_zlib.avail_in = uInt(bytes.size());
        char out[64 * 1024];
        for (;;) {
            m_zlib.next_out = reinterpret_cast<Bytef*>(out);
            m_zlib.avail_out = sizeof out;
            const int result = deflate(&m_zlib, flush);
            if (result == Z_STREAM_ERROR) {
                m_ok = false;
                return;
            }
            const qint64 produced = qint64(sizeof out - m_zlib.avail_out);
            if (produced && m_file.write(out, produced) != produced) {
                m_ok = false;
                return;
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : m_zlib.avail_in == 0 && m_zlib.avail_out != 0)
                return;
        }
    }

    QFile& m_file;
    z_stream m_zlib{};
    bool m_ok = false;
};

// Inflated bytes with room for the JSON reader behind their end.
std::optional<QByteArray> inflate(const QByteArray& file)
{
    if (file.size() < 18) return std::nullopt;
    const auto* tail = reinterpret_cast<const unsigned char*>(file.constData() + file.size() - 4);
    const qint64 hinted =
        qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
    // Deflate cannot inflate more than about 1032 times; a bigger claim is damage (or a file
    // of more than 4 GiB, whose size field wrapped): then the streaming path decides.
    if (hinted > 0 && hinted <= qint64(file.size()) * 1032 && hinted <= maxInflated) {
        QByteArray out;
        out.resize(hinted + qint64(simdjson::SIMDJSON_PADDING));
        large_memory::adviseHugePages(out.data(), size_t(out.size()));
        std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> d(
            libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        size_t actual = 0;
        if (d &&
            libdeflate_gzip_decompress(d.get(), file.constData(), size_t(file.size()), out.data(),
                                       size_t(hinted), &actual) == LIBDEFLATE_SUCCESS &&
            qint64(actual) == hinted) {
            out.resize(hinted);
            return out;
        }
    }
    std::optional<QByteArray> out = gzipDecompress(file, maxInflated);
    if (out) out->reserve(out->size() + qint64(simdjson::SIMDJSON_PADDING));
    return out;
}

} // namespace

namespace epg_snapshot_codec {

void writeJson(const EpgSnapshot& snapshot, ByteSink& sink)
{
    {
        JsonTextWriter out(sink);
        out.raw("{\"v\":");
        out.integer(formatVersion);
        out.raw(",\"t\":");
        out.string(QStringView(snapshot.fetchedAt().toUTC().toString(Qt::ISODateWithMs)));
        out.raw(",\"u\":[");
        for (qsizetype i = 0; i < snapshot.urlHashes().size(); ++i) {
            if (i) out.raw(',');
            out.string(QStringView(snapshot.urlHashes()[i]));
        }
        out.raw("],\"g\":");
    }
    snapshot.guide()->toJson(sink);
    sink.write("}");
}

std::optional<EpgSnapshot> tryParse(const QByteArray& json)
{
    try {
        simdjson::padded_string copy;
        const simdjson::padded_string_view text = paddedJson(json, copy);
        od::parser parser;
        od::document document;
        if (parser.iterate(text).get(document)) return std::nullopt;
        od::object object;
        if (document.get_object().get(object)) return std::nullopt;
        std::optional<qint64> version;
        std::optional<QDateTime> time;
        std::optional<QStringList> hashes;
        EpgGuidePtr guide;
        for (auto fieldResult : object) {
            od::field field;
            if (std::move(fieldResult).get(field)) return std::nullopt;
            std::string_view key;
            if (field.unescaped_key().get(key)) return std::nullopt;
            od::value value = field.value();
            od::json_type type;
            if (value.type().get(type)) return std::nullopt;
            if (key == "v") {
                int64_t v = 0;
                if (type == od::json_type::number && !value.get_int64().get(v)) version = v;
            } else if (key == "t") {
                std::string_view t;
                if (type != od::json_type::string || value.get_string().get(t)) return std::nullopt;
                const QDateTime parsed = QDateTime::fromString(
                    QString::fromUtf8(t.data(), qsizetype(t.size())), Qt::ISODateWithMs);
                if (!parsed.isValid()) return std::nullopt;
                time = parsed.toUTC();
            } else if (key == "u") {
                if (type != od::json_type::array) return std::nullopt;
                od::array list;
                if (value.get_array().get(list)) return std::nullopt;
                QStringList members;
                for (auto memberResult : list) {
                    od::value member;
                    if (memberResult.get(member)) return std::nullopt;
                    std::string_view text;
                    od::json_type memberType;
                    if (member.type().get(memberType)) return std::nullopt;
                    if (memberType == od::json_type::string && !member.get_string().get(text))
                        members.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
                }
                hashes = members;
            } else if (key == "g") {
                if (type != od::json_type::object) return std::nullopt;
                od::object g;
                if (value.get_object().get(g)) return std::nullopt;
                guide = std::make_shared<const EpgGuide>(readEpgGuideJson(g));
            }
        }
        if (version != formatVersion || !time || !hashes || !guide) return std::nullopt;
        return EpgSnapshot::fromHashes(guide, *time, *hashes);
    } catch (const EpgFormatError&) {
        return std::nullopt;
    }
}

bool writeFile(const EpgSnapshot& snapshot, const QString& path)
{
    QFile file(path);
    if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    GzipFileSink sink(file);
    writeJson(snapshot, sink);
    return sink.finish() && file.flush() && syncFile(file);
}

QByteArray encode(const EpgSnapshot& snapshot)
{
    ByteArraySink sink;
    writeJson(snapshot, sink);
    return gzipCompress(sink.bytes(), 6);
}

std::optional<EpgSnapshot> decode(const QByteArray& fileBytes)
{
    const std::optional<QByteArray> json = inflate(fileBytes);
    if (!json) return std::nullopt;
    return tryParse(*json);
}

} // namespace epg_snapshot_codec
