#pragma once

#include <chrono>

// When an interstitial is due: at the first start, and after 20 minutes of playing time since
// the last one. A failed ad counts as a break too, but the next try comes after 2 minutes.
class AdSchedule {
public:
    static constexpr std::chrono::seconds tickLength{10};
    static constexpr std::chrono::seconds breakInterval{1200};
    static constexpr std::chrono::seconds afterMiss{1080};

    bool hadBreak() const { return hadBreak_; }
    std::chrono::seconds watched() const { return watched_; }

    bool dueAtStart() const { return !hadBreak_ || watched_ >= breakInterval; }
    bool dueMidRoll() const { return watched_ >= breakInterval; }

    // Called every 10 s by the player; only playing time counts.
    void tick(bool playing)
    {
        if (playing) watched_ += tickLength;
    }
    void recordShown()
    {
        hadBreak_ = true;
        watched_ = std::chrono::seconds(0);
    }
    void recordMissed()
    {
        hadBreak_ = true;
        watched_ = afterMiss;
    }

private:
    bool hadBreak_ = false;
    std::chrono::seconds watched_{0};
};
