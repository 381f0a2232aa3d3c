#include "epg_snapshot_codec.h"

#include "core/epg/epg_guide_json.h"
#include "core/epg/gzip_inflating_source.h"
#include "core/epg/gzip_member_writer.h"
#include "core/epg/json_text_writer.h"
#include "core/util/whole_file.h"

#include <QBuffer>
#include <QFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The most a snapshot file may inflate to; a damaged file never makes the reader go further.
constexpr qint64 snapshotMaxInflated = qint64(4) << 30;

// The gzip level of the stored form. Level 6 made about 6 % smaller files at twice the
// compressing work, which decided how long a big guide took to store; inflating level 4 costs a
// few percent more, and the reader inflates ahead on a thread of its own.
constexpr int snapshotGzipLevel = 4;

// Writes to an open file, remembering a failure. The disk starts taking each few megabytes as
// they are written, so the sync at the end waits for the last ones only; the hint is given on a
// thread of its own, as it may wait for the disk's queue while members are still compressing.
class SnapshotFileSink final : public ByteSink {
public:
    explicit SnapshotFileSink(QFile& file) : m_file(file) {}
    ~SnapshotFileSink() override
    {
        if (!m_thread.joinable()) return;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void write(std::string_view bytes) override
    {
        if (!m_ok) return;
        if (m_file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) m_ok = false;
        m_written += qint64(bytes.size());
        if (m_ok && m_written - m_started >= kWritebackBytes) {
            m_ok = m_file.flush();
            startWriteback(m_started, m_written - m_started);
            m_started = m_written;
        }
    }
    bool ok() const { return m_ok; }

private:
    static constexpr qint64 kWritebackBytes = qint64(8) << 20;

    void startWriteback(qint64 from, qint64 length)
    {
        if (!m_thread.joinable()) m_thread = std::thread([this, descriptor = m_file.handle()] { run(descriptor); });
        {
            std::lock_guard lock(m_mutex);
            m_ranges.emplace_back(from, length);
        }
        m_changed.notify_all();
    }
    void run(int descriptor)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_ranges.empty(); });
            if (m_ranges.empty()) return; // stopping, every range handed over
            const auto [from, length] = m_ranges.front();
            m_ranges.pop_front();
            lock.unlock();
            ::startWriteback(descriptor, from, length);
            lock.lock();
        }
    }

    QFile& m_file;
    qint64 m_written = 0;
    qint64 m_started = 0;
    bool m_ok = true;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<qint64, qint64>> m_ranges;
    bool m_stopping = false;
    std::thread m_thread;
};

std::optional<EpgSnapshot> readInflated(QIODevice& device)
{
    try {
        // A big guide parses while its next members inflate, where a second core can take them.
        GzipInflatingSource source(device, snapshotMaxInflated, std::thread::hardware_concurrency() > 1);
        return epg_snapshot_codec::readJson(source);
    } catch (const GzipStreamError&) {
        return std::nullopt;
    }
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

std::optional<EpgSnapshot> readJson(JsonByteSource& source)
{
    try {
        JsonStreamReader in(source);
        if (in.peek() != JsonStreamReader::Type::object) return std::nullopt;
        in.beginObject();
        std::optional<qint64> version;
        std::optional<QDateTime> time;
        std::optional<QStringList> hashes;
        EpgGuidePtr guide;
        std::string_view key;
        while (in.nextKey(key)) {
            if (key == "v") {
                if (in.peek() != JsonStreamReader::Type::number) {
                    in.skip();
                    continue;
                }
                const JsonStreamReader::Number v = in.readNumber();
                if (v.isInteger && !v.outOfRange) version = v.value;
            } else if (key == "t") {
                if (in.peek() != JsonStreamReader::Type::string) return std::nullopt;
                const std::string_view t = in.readString();
                const QDateTime parsed = QDateTime::fromString(
                    QString::fromUtf8(t.data(), qsizetype(t.size())), Qt::ISODateWithMs);
                if (!parsed.isValid()) return std::nullopt;
                time = parsed.toUTC();
            } else if (key == "u") {
                if (in.peek() != JsonStreamReader::Type::array) return std::nullopt;
                in.beginArray();
                QStringList members;
                while (in.nextElement()) {
                    if (in.peek() != JsonStreamReader::Type::string) {
                        in.skip();
                        continue;
                    }
                    const std::string_view text = in.readString();
                    members.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
                }
                hashes = members;
            } else if (key == "g") {
                // Another version's guide is not read through.
                if (version && *version != formatVersion) return std::nullopt;
                if (in.peek() != JsonStreamReader::Type::object) return std::nullopt;
                guide = std::make_shared<const EpgGuide>(readEpgGuideJson(in));
            } else {
                in.skip();
            }
        }
        in.finish();
        if (version != formatVersion || !time || !hashes || !guide) return std::nullopt;
        return EpgSnapshot::fromHashes(guide, *time, *hashes);
    } catch (const EpgFormatError&) {
        return std::nullopt;
    } catch (const JsonSyntaxError&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt; // more texts than a guide can index
    }
}

std::optional<EpgSnapshot> tryParse(const QByteArray& json)
{
    JsonMemorySource source(std::string_view(json.constData(), size_t(json.size())));
    return readJson(source);
}

bool writeFile(const EpgSnapshot& snapshot, const QString& path)
{
    QFile file(path);
    if (!openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    SnapshotFileSink sink(file);
    // A week's guide is hundreds of members: they compress on a few cores.
    GzipMemberWriter gzip(sink, snapshotGzipLevel, gzipMemberWriterThreads());
    writeJson(snapshot, gzip);
    return gzip.finish() && sink.ok() && file.flush() && syncFile(file);
}

QByteArray encode(const EpgSnapshot& snapshot)
{
    ByteArraySink sink;
    GzipMemberWriter gzip(sink, snapshotGzipLevel, gzipMemberWriterThreads());
    writeJson(snapshot, gzip);
    if (!gzip.finish()) return {};
    return std::move(sink.bytes());
}

std::optional<EpgSnapshot> decode(const QByteArray& fileBytes)
{
    QBuffer buffer;
    buffer.setData(fileBytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    return readInflated(buffer);
}

std::optional<EpgSnapshot> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    return readInflated(file);
}

} // namespace epg_snapshot_codec
