/*
 * Keeps a level between 0 and a ceiling and looks up the buffer plan for it in a table.
 * Interruptions and reconnects push the level up, a long stall caps both level and ceiling, and
 * ticks lower the level again after quiet. All of them share changedAt_: trouble that leaves the
 * level as it was still restarts the quiet time.
 */
#include "buffer_tuner.h"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

struct LevelRow {
    std::chrono::milliseconds liveWait;
    bool liveFill;
    std::chrono::milliseconds otherWait;
    bool otherFill;
    std::optional<std::chrono::seconds> readAhead;
    std::optional<qint64> maxBytes;
};

const LevelRow levels[] = {
    {1000ms, false, 1000ms, false, std::nullopt, std::nullopt},
    {2000ms, false, 2000ms, true, 30s, 48 * mebibyte},
    {3500ms, true, 4000ms, true, 60s, 64 * mebibyte},
    {5000ms, true, 6000ms, true, 90s, 96 * mebibyte},
    {7000ms, true, 8000ms, true, 120s, 128 * mebibyte},
};

constexpr auto quickRepeat = 30s;  // trouble again this soon counts one step more
constexpr auto calmAfter = 180s;   // quiet time before the level drops by one
constexpr auto longStall = 8s;
constexpr int stallCeiling = 2;

} // namespace

BufferPlan BufferTuner::planFor(bool live, int level)
{
    const LevelRow& row = levels[std::clamp(level, 0, maxLevel)];
    if (live) return BufferPlan{row.liveWait, row.liveFill, std::nullopt, std::nullopt};
    return BufferPlan{row.otherWait, row.otherFill, row.readAhead, row.maxBytes};
}

bool BufferTuner::raise(Clock::time_point now, int step)
{
    // From level 0 a reconnect gives 2; another one 10 s later has step 3, and the resulting 5 is
    // cut to 4.
    if (changedAt_ && now - *changedAt_ < quickRepeat) ++step;
    changedAt_ = now;
    const int next = std::min(level_ + step, std::min(ceiling_, maxLevel));
    if (next <= level_) return false;
    level_ = next;
    return true;
}

bool BufferTuner::onStallEnded(std::chrono::milliseconds length, Clock::time_point now)
{
    if (length < longStall) return false;
    changedAt_ = now;
    // More buffering is now barred: the ceiling stays at 2 until a tick finds or brings the level
    // at 0.
    ceiling_ = stallCeiling;
    if (level_ <= stallCeiling) return false;
    level_ = stallCeiling;
    return true;
}

bool BufferTuner::tick(Clock::time_point now)
{
    if (level_ == 0) {
        ceiling_ = maxLevel;
        return false;
    }
    if (!changedAt_ || now - *changedAt_ < calmAfter) return false;
    --level_;
    changedAt_ = now;
    if (level_ == 0) ceiling_ = maxLevel;
    return true;
}
