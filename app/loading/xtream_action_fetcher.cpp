#include "app/loading/xtream_action_fetcher.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>

#include <array>
#include <coroutine>
#include <type_traits>

namespace {

// What one read may take from a reply; the reply buffers no more than this, so a panel
// sending faster than we scan waits instead of filling memory.
constexpr qint64 readBufferSize = 1024 * 1024;

// One wait until the reply has news (request sent, headers, data, end) or the limit passes.
// The coroutine is resumed from the event loop, never inside one of the reply's own signals,
// so it may release the reply right away. Awaited through wait(), a plain handle that the
// compiler may copy freely; the wait itself stays a named local of the coroutine.
class ReplyNews {
public:
    ReplyNews(QNetworkReply* reply, std::chrono::milliseconds limit) : m_reply(reply), m_limit(limit) {}
    ReplyNews(const ReplyNews&) = delete;
    ReplyNews& operator=(const ReplyNews&) = delete;
    ~ReplyNews()
    {
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
    }

    struct Awaiter {
        ReplyNews* news;

        bool await_ready() const
        {
            return news->m_reply->isFinished() || news->m_reply->error() != QNetworkReply::NoError;
        }
        void await_suspend(std::coroutine_handle<> waiter) const { news->start(waiter); }
        // False when the limit passed without news.
        bool await_resume() const { return !news->m_timedOut; }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    void start(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        const auto wake = [this] { finish(false); };
        m_connections = {
            QObject::connect(m_reply, &QNetworkReply::requestSent, wake),
            QObject::connect(m_reply, &QNetworkReply::metaDataChanged, wake),
            QObject::connect(m_reply, &QIODevice::readyRead, wake),
            QObject::connect(m_reply, &QNetworkReply::finished, wake),
            // With a bounded read buffer the client reports damaged compressed data without
            // ever finishing the reply.
            QObject::connect(m_reply, &QNetworkReply::errorOccurred, wake),
        };
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { finish(true); });
        m_timer.start(std::max(m_limit, std::chrono::milliseconds(0)));
    }

    void finish(bool timedOut)
    {
        if (m_woken) return;
        m_woken = true;
        m_timedOut = timedOut;
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
        m_timer.stop();
        QTimer::singleShot(0, [waiter = m_waiter] { waiter.resume(); });
    }

    QNetworkReply* m_reply;
    std::chrono::milliseconds m_limit;
    std::coroutine_handle<> m_waiter;
    std::array<QMetaObject::Connection, 5> m_connections;
    QTimer m_timer;
    bool m_woken = false;
    bool m_timedOut = false;
};
static_assert(std::is_trivially_copyable_v<ReplyNews::Awaiter> &&
              std::is_trivially_destructible_v<ReplyNews::Awaiter>);

// A pause that resumes from the event loop.
struct Pause {
    std::chrono::milliseconds length;

    bool await_ready() const { return length.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        QTimer::singleShot(length, [waiter] { waiter.resume(); });
    }
    void await_resume() const {}
};

// Headers of the final answer are in (a redirect that is being followed does not count).
bool headersIn(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return false;
    const int code = status.toInt();
    return code < 300 || code >= 400 || reply->isFinished();
}

// The first byte that is not blank, tab, line feed or carriage return; 0 when there is none.
char firstNonBlank(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
    }
    return 0;
}

} // namespace

XtreamActionFetcher::XtreamActionFetcher(XtreamApi api, XtreamFetchLimits limits,
                                         const std::atomic<bool>* cancelled)
    : m_api(std::move(api)), m_limits(limits), m_cancelled(cancelled), m_client(new QNetworkAccessManager)
{
}

XtreamActionFetcher::~XtreamActionFetcher()
{
    abortCurrent();
    // Later, never from inside a reply's signal.
    m_client->deleteLater();
}

void XtreamActionFetcher::abortCurrent()
{
    // A reply that reported its error already is ending: aborting it reports a second one.
    if (m_current && !m_current->isFinished() && m_current->error() == QNetworkReply::NoError) m_current->abort();
}

void XtreamActionFetcher::throwIfCancelled() const
{
    if (m_cancelled && m_cancelled->load()) throw XtreamFetchCancelled();
}

QCoro::Task<bool> XtreamActionFetcher::fetch(QString action, JsonArrayScanner::ObjectHandler onObject)
{
    m_lastNotFound = false;
    for (int round = 0; round < 2; ++round) {
        throwIfCancelled();
        if (round > 0) {
            Pause pause{m_limits.retryPause};
            co_await pause;
            throwIfCancelled();
        }
        auto run = attempt(action, onObject);
        const Attempt outcome = co_await run;
        if (outcome == Attempt::answered) co_return true;
        // A refusal a second later would be the same refusal.
        if (outcome == Attempt::refused) co_return false;
    }
    co_return false;
}

QCoro::Task<XtreamActionFetcher::Attempt>
XtreamActionFetcher::attempt(QString action, JsonArrayScanner::ObjectHandler onObject)
{
    QNetworkRequest request(m_api.action(action));
    request.setRawHeader("user-agent", "Vexilo/0.1");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);

    QNetworkReply* reply = m_client->get(request);
    reply->setReadBufferSize(readBufferSize);
    m_current = reply;
    bool sent = false;
    const auto sentConnection =
        QObject::connect(reply, &QNetworkReply::requestSent, [&sent] { sent = true; });
    const auto release = qScopeGuard([&] {
        QObject::disconnect(sentConnection);
        // A reply that reported its error is ending already: aborting it reports a second one.
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) reply->abort();
        reply->deleteLater();
    });
    QElapsedTimer clock;
    clock.start();

    // Connecting, then waiting for the headers, each up to its own limit from the start.
    while (!reply->isFinished() && !headersIn(reply)) {
        if (reply->error() != QNetworkReply::NoError) co_return Attempt::failed;
        const auto limit =
            sent ? m_limits.responseTimeout : std::min(m_limits.connectTimeout, m_limits.responseTimeout);
        const auto remaining = limit - std::chrono::milliseconds(clock.elapsed());
        if (remaining.count() <= 0) co_return Attempt::failed;
        ReplyNews news(reply, remaining);
        auto waiting = news.wait();
        co_await waiting;
        throwIfCancelled();
    }

    // Another status: the body is read and dropped, and the attempt fails.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = status == 200;
    const Attempt notOk = status >= 400 && status < 500 ? Attempt::refused : Attempt::failed;
    if (status == 404) m_lastNotFound = true;
    JsonArrayScanner scanner(std::move(onObject));
    bool isJson = false;
    qint64 received = 0;
    for (;;) {
        const QByteArray chunk = reply->read(readBufferSize);
        if (!chunk.isEmpty()) {
            received += chunk.size();
            if (!ok) continue;
            if (!isJson) {
                // Blank chunks decide nothing; the first other byte must open a JSON value.
                const char first = firstNonBlank(chunk);
                if (first != 0 && first != '[' && first != '{') co_return Attempt::failed;
                isJson = first != 0;
            }
            scanner.add(chunk);
            continue;
        }
        // A failure ends the attempt at once, finished or not.
        if (reply->error() != QNetworkReply::NoError) co_return ok ? Attempt::failed : notOk;
        if (reply->isFinished()) break;
        ReplyNews news(reply, m_limits.idleTimeout);
        auto waiting = news.wait();
        const bool moved = co_await waiting;
        throwIfCancelled();
        if (!moved) co_return Attempt::failed;
    }
    throwIfCancelled();
    if (!ok) co_return notOk;
    if (reply->error() != QNetworkReply::NoError || !isJson) co_return Attempt::failed;
    // The client may finish a reply whose connection closed before the announced length
    // without reporting an error; a cut list is no answer. (An inflated body has no length to
    // compare.)
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if ((encoding.isEmpty() || encoding == "identity") && declared.isValid() &&
        received < declared.toLongLong())
        co_return Attempt::failed;
    m_skipped += scanner.failedCount();
    co_return Attempt::answered;
}
