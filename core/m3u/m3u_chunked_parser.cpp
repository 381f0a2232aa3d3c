#include "core/m3u/m3u_chunked_parser.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The length a line counts against the bound: the CR of a CR LF is not part of it, so a CR LF
// file parses exactly like its LF twin.
qsizetype countedLength(const char* start, qsizetype length)
{
    return length > 0 && start[length - 1] == '\r' ? length - 1 : length;
}

} // namespace

// A part of the file and what reading it gave. Written by the helper before it marks the part
// read, under the helper's lock.
struct M3uChunkedParser::Part {
    QByteArray text; // whole lines, each ending in a line feed (read by the helper)
    bool local = false; // read by this thread: done from the start, the helper never sees it
    bool done = false;
    QList<ChannelPtr> entries;
    std::optional<QMap<QString, QString>> header; // the last header line of the part
    std::exception_ptr error;
};

// The second thread: reads the parts it is handed, one after another, with an accumulator of
// its own (so its entries share texts and directories among themselves, not with this
// thread's).
class M3uChunkedParser::Helper {
public:
    explicit Helper(std::unique_ptr<CategoryRefiner> refiner)
        : m_accumulator(std::nullopt, {}, std::move(refiner)), m_thread([this] { run(); })
    {
    }

    ~Helper()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
            m_queue.clear();
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void submit(std::shared_ptr<Part> part)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(part));
        }
        m_wake.notify_all();
    }

    // Parts handed over that the helper has not started.
    size_t waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }

    // A buffer the helper has read, its room kept: every part after the first few reuses one
    // instead of mapping fresh pages for a megabyte and giving them back.
    QByteArray takeSpare()
    {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) return QByteArray();
        QByteArray spare = std::move(m_spare.back());
        m_spare.pop_back();
        return spare;
    }

    bool isDone(const Part& part, bool wait)
    {
        std::unique_lock lock(m_mutex);
        if (wait) m_done.wait(lock, [&] { return part.done; });
        return part.done;
    }

private:
    void run()
    {
        m_accumulator.continueInsideTheFile();
        for (;;) {
            std::shared_ptr<Part> part;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
                if (m_closing) return;
                part = std::move(m_queue.front());
                m_queue.pop_front();
            }
            QList<ChannelPtr> entries;
            std::optional<QMap<QString, QString>> header;
            std::exception_ptr error;
            try {
                const quint64 headersBefore = m_accumulator.headerLines();
                const char* start = part->text.constData();
                const char* const end = start + part->text.size();
                while (start < end) {
                    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
                    m_accumulator.addLine(QByteArrayView(start, lf - start));
                    start = lf + 1;
                }
                entries = m_accumulator.takeChannels();
                if (m_accumulator.headerLines() != headersBefore) header = m_accumulator.header();
            } catch (...) {
                error = std::current_exception();
            }
            QByteArray spent = std::exchange(part->text, QByteArray());
            spent.resize(0);
            {
                std::lock_guard lock(m_mutex);
                if (m_spare.size() < 2) m_spare.push_back(std::move(spent));
                part->entries = std::move(entries);
                part->header = std::move(header);
                part->error = error;
                part->done = true;
            }
            m_done.notify_all();
        }
    }

    M3uAccumulator m_accumulator;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Part>> m_queue;
    std::vector<QByteArray> m_spare;
    bool m_closing = false;
    std::thread m_thread; // last: starts once everything above exists
};

M3uChunkedParser::M3uChunkedParser(std::optional<qint64> cap, M3uAccumulator::Sink sink,
                                   std::unique_ptr<CategoryRefiner> refiner, qsizetype maxLineBytes,
                                   qsizetype partBytes)
    : m_helperRefiner(partBytes > 0 && !cap && refiner ? refiner->another() : nullptr),
      m_twoThreads(partBytes > 0 && !cap && (!refiner || m_helperRefiner)), m_partBytes(partBytes),
      m_accumulator(cap, m_twoThreads ? M3uAccumulator::Sink() : sink, std::move(refiner)),
      m_maxLineBytes(maxLineBytes), m_sink(m_twoThreads ? std::move(sink) : M3uAccumulator::Sink())
{
}

M3uChunkedParser::~M3uChunkedParser() = default;

qint64 M3uChunkedParser::kept() const
{
    if (!m_twoThreads) return m_accumulator.kept();
    return m_sink ? m_delivered : m_channels.size();
}

void M3uChunkedParser::add(QByteArrayView chunk)
{
    if (m_skipping) {
        const qsizetype lf = chunk.indexOf('\n');
        if (lf < 0) return;
        m_skipping = false;
        chunk = chunk.sliced(lf + 1);
    }
    const qsizetype last = chunk.lastIndexOf('\n');
    if (last < 0) {
        keepTail(chunk);
        return;
    }
    QByteArrayView block = chunk.first(last + 1);
    if (!m_tail.isEmpty()) {
        // Only the first line straddles the chunks; the rest is parsed in place.
        const qsizetype first = block.indexOf('\n');
        const bool endsInCr = first > 0 ? block[first - 1] == '\r' : m_tail.endsWith('\r');
        if (m_tail.size() + first - (endsInCr ? 1 : 0) > m_maxLineBytes) {
            ++m_overlong;
        } else {
            m_tail.append(block.first(first));
            addLine(m_tail);
        }
        m_tail.clear();
        block = block.sliced(first + 1);
    }
    addLines(block);
    keepTail(chunk.sliced(last + 1));
    if (m_twoThreads && !m_toHelper) {
        // What this thread read goes on at once when nothing before it is still being read.
        deliverParts(false);
        if (m_parts.empty()) closeLocalPart();
    }
}

PlaylistPtr M3uChunkedParser::finish()
{
    if (!m_tail.isEmpty()) {
        if (countedLength(m_tail.constData(), m_tail.size()) > m_maxLineBytes)
            ++m_overlong;
        else
            addLine(m_tail);
        m_tail.clear();
    }
    m_skipping = false;
    if (!m_twoThreads) return m_accumulator.build();
    if (m_toHelper && !m_helperText.isEmpty()) {
        auto part = std::make_shared<Part>();
        part->text = std::exchange(m_helperText, QByteArray());
        m_parts.push_back(part);
        m_helper->submit(std::move(part));
    } else if (!m_toHelper) {
        closeLocalPart();
    }
    deliverParts(true);
    m_helper.reset();
    return std::make_shared<Playlist>(std::exchange(m_channels, {}), 0, M3uParser::epgUrls(m_header), m_header,
                                      m_accumulator.categoryOrder());
}

void M3uChunkedParser::addLines(QByteArrayView block)
{
    const char* const data = block.data();
    const char* const end = data + block.size();
    const char* start = data;
    // A line inside a block is shorter than the block, so when the block is within the bound no
    // line needs checking against it.
    const bool linesWithinBound = block.size() <= m_maxLineBytes;
    while (start < end) {
        if (m_toHelper && linesWithinBound) {
            // The helper cuts its part into lines anyway: the lines that cannot end the part are
            // copied for it in one go rather than looked at one by one.
            const qsizetype room = std::min<qsizetype>(end - start, m_partBytes - m_partFill - 1);
            const auto* last = room > 0 ? static_cast<const char*>(memrchr(start, '\n', size_t(room))) : nullptr;
            if (last) {
                const qsizetype bytes = last + 1 - start;
                m_helperText.append(start, bytes);
                m_partFill += bytes;
                start = last + 1;
                continue;
            }
        }
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
        if (!lf) lf = end;
        const qsizetype length = lf - start;
        if (countedLength(start, length) > m_maxLineBytes)
            ++m_overlong;
        else
            addLine(QByteArrayView(start, length));
        start = lf + 1;
    }
}

void M3uChunkedParser::keepTail(QByteArrayView bytes)
{
    if (bytes.isEmpty()) return;
    // One byte more than the bound may wait: it can be the CR of a CR LF.
    if (m_tail.size() + bytes.size() > m_maxLineBytes + 1) {
        ++m_overlong;
        m_tail = QByteArray(); // give the memory back
        m_skipping = true;
        return;
    }
    m_tail.append(bytes);
}

void M3uChunkedParser::addLine(QByteArrayView line)
{
    if (!m_twoThreads) {
        m_accumulator.addLine(line);
        return;
    }
    if (m_toHelper) {
        m_helperText.append(line);
        m_helperText.append('\n');
    } else {
        m_accumulator.addLine(line);
    }
    m_partFill += line.size() + 1;
    if (m_partFill >= m_partBytes && M3uAccumulator::endsEntry(line)) endPart();
}

void M3uChunkedParser::endPart()
{
    m_partFill = 0;
    if (m_toHelper) {
        auto part = std::make_shared<Part>();
        part->text = std::exchange(m_helperText, QByteArray());
        m_parts.push_back(part);
        m_helper->submit(std::move(part));
    } else {
        closeLocalPart();
    }
    deliverParts(false);
    // The next part goes to the helper while it has at most one waiting: it then never idles,
    // even when this thread's own part takes longer than usual, and this thread, which copies a
    // part in a fraction of the time it takes to read one, reads the rest. (With none waiting, the
    // helper idled whenever it finished its part before this thread finished its own.)
    if (!m_helper) m_helper = std::make_unique<Helper>(std::move(m_helperRefiner));
    m_toHelper = m_helper->waiting() <= 1;
    if (m_toHelper) {
        m_helperText = m_helper->takeSpare();
        m_helperText.reserve(m_partBytes + m_partBytes / 8);
    }
}

void M3uChunkedParser::closeLocalPart()
{
    std::optional<QMap<QString, QString>> header;
    if (m_accumulator.headerLines() != m_localHeaderLines) {
        m_localHeaderLines = m_accumulator.headerLines();
        header = m_accumulator.header();
    }
    QList<ChannelPtr> entries = m_accumulator.takeChannels();
    if (m_parts.empty()) {
        if (header) m_header = std::move(*header);
        deliver(std::move(entries));
        return;
    }
    if (entries.isEmpty() && !header) return;
    auto part = std::make_shared<Part>();
    part->entries = std::move(entries);
    part->header = std::move(header);
    part->local = true;
    m_parts.push_back(std::move(part));
}

void M3uChunkedParser::deliverParts(bool wait)
{
    while (!m_parts.empty()) {
        Part& part = *m_parts.front();
        if (!part.local && !m_helper->isDone(part, wait)) return;
        if (part.error) std::rethrow_exception(part.error);
        if (part.header) m_header = std::move(*part.header);
        QList<ChannelPtr> entries = std::move(part.entries);
        m_parts.pop_front();
        deliver(std::move(entries));
    }
}

void M3uChunkedParser::deliver(QList<ChannelPtr>&& entries)
{
    if (m_sink) {
        for (const ChannelPtr& entry : entries)
            m_sink(entry);
        m_delivered += entries.size();
    } else if (m_channels.isEmpty()) {
        m_channels = std::move(entries);
    } else {
        m_channels.append(std::move(entries));
    }
}
