/*
 * Lets a test play the network and the converter by hand. The functors from transfer() and
 * converter() start coroutines that put a record into a shared State, then look at it every 2 ms
 * until the test fills in a result or the abort object fires. The test finds the record through
 * of() or conversion(), calls its onProgress and sets its result fields; the coroutine then leaves
 * the list and returns or throws. The waiting needs a running event loop, and the lists have no
 * lock, so test and coroutines must share a thread. A separate engine answers from a flag whether
 * a converter is installed.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>
#include <optional>

#include "app/downloads/conversion_engine.h"
#include "core/downloads/conversion_job.h"
#include "core/downloads/download_transfer.h"

// Transfers and conversions that the test drives: each waits until the test reports progress,
// finishes or fails it, or until the manager aborts it. No network, no converter program.
class HeldDownloads {
public:
    struct Transfer {
        QString url;
        QString part;
        DownloadProgress onProgress;
        std::shared_ptr<DownloadAbort> abort;
        std::optional<qint64> finishWith; // bytes written to the part, then done
        // Wins over finishWith when both are set, because hold() checks it first.
        std::optional<DownloadError> failWith;
    };
    struct Conversion {
        QString input;
        std::function<void(double)> onProgress;
        std::shared_ptr<ConvertAbort> abort;
        std::optional<ConvertOutcome> outcome;
    };
    struct State {
        QList<std::shared_ptr<Transfer>> transfers;
        QList<std::shared_ptr<Conversion>> conversions;
    };

    DownloadTransfer transfer() const
    {
        // Captures the state pointer and not this, so a transfer that outlives the HeldDownloads
        // object still has a valid list to leave.
        return [state = state_](QString url, QMap<QString, QString>, QString part, DownloadProgress onProgress,
                                std::shared_ptr<DownloadAbort> abort, std::optional<qint64>) {
            return hold(state, std::move(url), std::move(part), std::move(onProgress), std::move(abort));
        };
    }
    DownloadConverter converter() const
    {
        return [state = state_](QString input, QString, std::function<void(double)> onProgress,
                                std::shared_ptr<ConvertAbort> abort) {
            return holdConversion(state, std::move(input), std::move(onProgress), std::move(abort));
        };
    }

    // The running transfer of a URL, or null.
    std::shared_ptr<Transfer> of(const QString& url) const
    {
        // Transfers stand in the order they started, so of two with the same URL the older one is
        // found.
        for (const auto& transfer : std::as_const(state_->transfers))
            if (transfer->url == url) return transfer;
        return nullptr;
    }
    std::shared_ptr<Conversion> conversion() const
    {
        return state_->conversions.isEmpty() ? nullptr : state_->conversions.constFirst();
    }
    int running() const { return int(state_->transfers.size()); }

private:
    // The parameters are taken by value because the coroutine frame must own them: references to
    // the caller's arguments could dangle after the first co_await.
    static QCoro::Task<HttpDownloadResult> hold(std::shared_ptr<State> state, QString url, QString part,
                                                DownloadProgress onProgress, std::shared_ptr<DownloadAbort> abort)
    {
        auto held = std::make_shared<Transfer>(Transfer{url, part, std::move(onProgress), abort, {}, {}});
        // QCoro tasks run at once up to their first suspension, so of() finds the record as soon
        // as the functor has returned.
        state->transfers.append(held);
        while (!held->finishWith && !held->failWith && !abort->aborted())
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        // Leaves the list before any of the exits below, so running() drops in the same way on
        // success, failure and abort.
        state->transfers.removeAll(held);
        // An abort wins over a result the test set during the same 2 ms wait.
        if (abort->aborted()) throw *abort->aborted();
        if (held->failWith) throw *held->failWith;
        QDir().mkpath(QFileInfo(part).path());
        QFile file(part);
        // Only the size matters: a sparse file, so a "1.5 GB" film takes neither memory nor disk.
        if (file.open(QIODevice::WriteOnly)) file.resize(*held->finishWith);
        co_return HttpDownloadResult{*held->finishWith, QStringLiteral("video/mp4")};
    }
    static QCoro::Task<ConvertOutcome> holdConversion(std::shared_ptr<State> state, QString input,
                                                      std::function<void(double)> onProgress,
                                                      std::shared_ptr<ConvertAbort> abort)
    {
        auto held = std::make_shared<Conversion>(Conversion{input, std::move(onProgress), abort, {}});
        state->conversions.append(held);
        while (!held->outcome && !abort->cancelled())
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        state->conversions.removeAll(held);
        // A cancelled conversion is a normal outcome here, while an aborted transfer in hold()
        // throws.
        if (abort->cancelled()) co_return ConvertOutcome{ConversionState::cancelled, {}};
        co_return *held->outcome;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A converter whose presence the test sets; installing and the release are not offered. A
// removable one stands for an installed build (it names a service it never asks), else it is the
// system's own.
class HeldDownloadsEngine final : public ConversionEngine {
public:
    explicit HeldDownloadsEngine(bool removable = true) : ConversionEngine(settingsFor(removable)) {}

    QCoro::Task<std::optional<InstalledEngine>> installed() override
    {
        if (!present) co_return std::nullopt;
        co_return InstalledEngine{"7.1", "ffmpeg", QString(64, u'a'), 1, "LGPL-2.1-or-later"};
    }
    QCoro::Task<EngineRelease> fetchRelease() override
    {
        throw EngineException(EngineProblem::notPublished);
        // Not reached, but a co_return makes this a coroutine: the exception is kept in the task
        // and thrown where it is awaited, not at the call.
        co_return EngineRelease{};
    }
    QCoro::Task<void> install(std::shared_ptr<ConvertAbort>, std::function<void(double)>) override
    {
        throw EngineException(EngineProblem::notPublished);
        co_return;
    }
    QCoro::Task<void> remove() override
    {
        present = false;
        co_return;
    }

    bool present = false;

private:
    // Static because it runs while the base class is being constructed, before this object's own
    // members exist.
    static ConversionEngineSettings settingsFor(bool removable)
    {
        ConversionEngineSettings settings;
        settings.origin = removable ? QUrl(QStringLiteral("https://engine.invalid")) : QUrl();
        settings.systemSearchPath = {};
        return settings;
    }
};
