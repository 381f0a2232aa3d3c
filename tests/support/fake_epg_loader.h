#pragma once

#include <QCoro/QCoroSignal>
#include <QObject>

#include "core/epg/epg_load_exception.h"
#include "core/epg/epg_loader.h"

// A guide loader that records its calls and answers what the test tells it: a guide (empty
// unless set), or a failure; while held, loads wait until the test releases them.
class FakeEpgLoader final : public QObject, public EpgLoader {
    Q_OBJECT
public:
    struct Call {
        QList<QUrl> uris;
        EpgFilter filter;
    };

    QList<Call> calls;

    void answer(EpgGuidePtr guide)
    {
        guide_ = std::move(guide);
        failure_.reset();
    }
    void fail(QString message) { failure_ = std::move(message); }
    void hold() { held_ = true; }
    // Lets every waiting load finish with the current answer.
    void release()
    {
        held_ = false;
        emit released();
    }
    int waiting() const { return waiting_; }

    QCoro::Task<EpgGuidePtr> load(QList<QUrl> uris, EpgFilter filter) override
    {
        calls.append({uris, filter});
        if (held_) {
            ++waiting_;
            co_await qCoro(this, &FakeEpgLoader::released);
            --waiting_;
        }
        if (failure_) throw EpgLoadException(*failure_);
        co_return guide_ ? guide_ : EpgGuide::empty();
    }

signals:
    void released();

private:
    EpgGuidePtr guide_;
    std::optional<QString> failure_;
    bool held_ = false;
    int waiting_ = 0;
};
