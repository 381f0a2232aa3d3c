#include <gtest/gtest.h>

#include <QWindow>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/fullscreen_heartbeat.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

struct FakeTimerState {
    int created = 0;
    bool active = false;
    std::chrono::milliseconds interval{0};
    std::function<void()> tick;
};

class FakeTimer final : public HeartbeatTimer {
public:
    explicit FakeTimer(std::shared_ptr<FakeTimerState> state) : state_(std::move(state)) {}
    void start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        state_->active = true;
        state_->interval = interval;
        state_->tick = std::move(tick);
    }
    void stop() override { state_->active = false; }

private:
    std::shared_ptr<FakeTimerState> state_;
};

// A heartbeat on a real log file, with a hand-moved clock, frame count and timer.
class FullscreenHeartbeatTest : public TempDirTest {
protected:
    void SetUp() override
    {
        log = DiagnosticLog::open(path(), "1.0.0", [] { return std::chrono::system_clock::time_point(); });
        log.flush();
        sessionBytes = readFile("diagnostico.log").size();
    }

    HeartbeatEnvironment environment()
    {
        HeartbeatEnvironment env;
        env.log = &log;
        env.frames = [this] { return frames; };
        env.now = [this] { return now; };
        env.windowInfo = [] { return QStringLiteral("vista=1920x1080@1.00"); };
        env.makeTimer = [this] {
            ++timer->created;
            return std::make_unique<FakeTimer>(timer);
        };
        return env;
    }

    // The texts written since the session line, without their time stamps.
    QStringList written() const
    {
        QStringList texts;
        log.flush();
        const QString all = QString::fromUtf8(readFile("diagnostico.log").mid(sessionBytes));
        for (const QString& line : all.split(u'\n', Qt::SkipEmptyParts))
            texts << line.section(u' ', 1);
        return texts;
    }

    void tickAfter(std::chrono::microseconds elapsed, quint64 drawn)
    {
        now += elapsed;
        frames += drawn;
        ASSERT_TRUE(timer->active);
        timer->tick();
    }

    DiagnosticLog log;
    qint64 sessionBytes = 0;
    quint64 frames = 1000;
    std::chrono::steady_clock::time_point now{10s};
    std::shared_ptr<FakeTimerState> timer = std::make_shared<FakeTimerState>();
};

} // namespace

TEST_F(FullscreenHeartbeatTest, BeatsCountFramesAndMarkLateTicks)
{
    FullscreenHeartbeat heartbeat([] { return QStringLiteral("fase=playing"); }, environment());
    frames = 1500; // frames before the start are not counted
    heartbeat.start();
    EXPECT_EQ(timer->interval, 5000ms);

    tickAfter(5000ms, 300);
    tickAfter(6000ms, 10);   // exactly 1000 ms late
    tickAfter(6000999us, 0); // 1000.999 ms truncates to 1000
    tickAfter(6001ms, 2);
    tickAfter(4000ms, 240); // an early tick is never blocked
    tickAfter(65432ms, 0);

    const QString info = QStringLiteral(" · fase=playing · vista=1920x1080@1.00");
    EXPECT_EQ(written(),
              (QStringList{
                  QStringLiteral("pantalla completa: abierta · vista=1920x1080@1.00"),
                  QStringLiteral("latido: cuadros=300") + info,
                  QStringLiteral("latido: cuadros=10") + info,
                  QStringLiteral("latido: cuadros=0") + info,
                  QStringLiteral("latido: cuadros=2") + info + QStringLiteral(" · HILO BLOQUEADO 1001 ms"),
                  QStringLiteral("latido: cuadros=240") + info,
                  QStringLiteral("latido: cuadros=0") + info + QStringLiteral(" · HILO BLOQUEADO 60432 ms"),
              }));
}

TEST_F(FullscreenHeartbeatTest, StopWritesOneClosingLineAndRestartClosesFirst)
{
    FullscreenHeartbeat heartbeat([] { return QString(); }, environment());
    heartbeat.stop();
    heartbeat.start();
    heartbeat.start();
    EXPECT_TRUE(heartbeat.running());
    heartbeat.stop();
    heartbeat.stop();
    EXPECT_FALSE(heartbeat.running());
    EXPECT_FALSE(timer->active);

    EXPECT_EQ(written(), (QStringList{
                             QStringLiteral("pantalla completa: abierta · vista=1920x1080@1.00"),
                             QStringLiteral("pantalla completa: cerrada"),
                             QStringLiteral("pantalla completa: abierta · vista=1920x1080@1.00"),
                             QStringLiteral("pantalla completa: cerrada"),
                         }));
}

TEST_F(FullscreenHeartbeatTest, LogWithoutFileStartsNoTimer)
{
    DiagnosticLog none;
    auto env = environment();
    env.log = &none;
    FullscreenHeartbeat heartbeat([] { return QString(); }, env);
    heartbeat.start();
    heartbeat.stop();
    EXPECT_FALSE(heartbeat.running());
    EXPECT_EQ(timer->created, 0);
    EXPECT_TRUE(written().isEmpty());
}

TEST(WindowInformation, PhysicalSizeAndPixelRatio)
{
    EXPECT_EQ(windowInformation(nullptr), QStringLiteral("sin vista"));
    QWindow window;
    window.resize(800, 600);
    const qreal ratio = window.devicePixelRatio();
    EXPECT_EQ(windowInformation(&window), QStringLiteral("vista=%1x%2@%3")
                                              .arg(qint64(800 * ratio))
                                              .arg(qint64(600 * ratio))
                                              .arg(ratio, 0, 'f', 2));
}

TEST(FullscreenHeartbeatDefaults, ProcessLogWithoutFileStartsNothing)
{
    FullscreenHeartbeat heartbeat([] { return QString(); });
    heartbeat.start();
    EXPECT_FALSE(heartbeat.running());
}
