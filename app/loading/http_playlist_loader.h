#pragma once

#include "app/loading/cancellation_signal.h"
#include "app/loading/parse_worker.h"
#include "app/loading/playlist_load_exception.h"
#include "app/loading/playlist_load_progress.h"
#include "app/loading/playlist_loader.h"
#include "core/lists/xtream_categories.h"
#include "core/models/playlist.h"
#include "core/sources/playlist_source.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class CappedReply;

// Resolves a host name within a time limit: true when it gives at least one address. Tells
// "this device is offline" from "the provider cannot be reached".
QCoro::Task<bool> deviceIsOnline(QString host, std::chrono::milliseconds limit);

// Downloads the playlist of a source and parses it while it arrives, in a worker of its own;
// for a panel account it checks the login first. Every failure a user can meet is a
// PlaylistLoadException. Lives on the UI thread for the life of the program.
class HttpPlaylistLoader : public PlaylistLoader {
public:
    using OnlineProbe = std::function<QCoro::Task<bool>()>;

    struct Limits {
        std::chrono::milliseconds slowNotice{20000};   // report `slow` when no body by then
        std::chrono::milliseconds connect{15000};      // until the request is on its way
        std::chrono::milliseconds headerBudget{90000}; // from the start of the load to the headers
        std::chrono::milliseconds bodyIdle{90000};     // longest wait for the next body chunk
        std::chrono::milliseconds loginCheck{15000};   // the whole panel login check
        std::chrono::milliseconds onlineProbe{4000};
        std::chrono::milliseconds progressInterval{250}; // between unforced progress reports
    };

    struct Options {
        Limits limits;
        // The host whose name the online probe resolves (the program's own web service).
        QString probeHost;
        // Replaces the name lookup (tests, which never touch the network).
        OnlineProbe onlineProbe;
        ParseWorker::Options worker;
    };

    HttpPlaylistLoader();
    explicit HttpPlaylistLoader(Options options);
    // A load still running then fails with `cancelled` when it next wakes; it keeps what it
    // uses (the HTTP client included) until it has ended.
    ~HttpPlaylistLoader() override;
    HttpPlaylistLoader(const HttpPlaylistLoader&) = delete;
    HttpPlaylistLoader& operator=(const HttpPlaylistLoader&) = delete;

    // Gives the playlist with its catalog, or fails with PlaylistLoadException (ParseWorkerError
    // when the worker itself failed). With a snapshot path the snapshot is written while the
    // body is parsed and put in place only once the body has passed every check, so a web page
    // or an empty answer never replaces a saved copy; when it cannot be written the playlist
    // still loads.
    QCoro::Task<PlaylistPtr> load(PlaylistSourcePtr source, ProgressCallback onProgress,
                                  std::optional<QString> snapshotPath = std::nullopt,
                                  std::optional<XtreamCategories> categories = std::nullopt) override;

    // Fails the running load with `cancelled`: at once while it waits for the provider, at the
    // next chunk while the body arrives. A load started later is not affected.
    void cancel() override;

private:
    // What loads use of the loader; each running load holds it, so it outlives the loader.
    struct Shared;
    struct Run;
    static QCoro::Task<PlaylistPtr> run(std::shared_ptr<Run> run);
    static QCoro::Task<void> checkXtreamLogin(std::shared_ptr<Run> run, QUrl loginUri);
    static QCoro::Task<std::unique_ptr<CappedReply>> awaitHeaders(std::shared_ptr<Run> run);
    static QCoro::Task<PlaylistPtr> download(std::shared_ptr<Run> run, CappedReply& reply);
    static QCoro::Task<bool> isOnline(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
};

// The secrets of a source that its failure texts must never show: a panel's user name and
// password, or those of a link's user information and its "username" and "password" values.
QStringList credentialsOf(const PlaylistSource& source);

// True when a panel's login check answer refuses the account: an object whose "user_info"
// object has "auth" equal to the number 0, the text "0" or false.
bool xtreamLoginRejected(const QByteArray& body);

// The failure for a response status other than 200.
PlaylistLoadFailure failureForStatus(int status, bool fromPanel);
