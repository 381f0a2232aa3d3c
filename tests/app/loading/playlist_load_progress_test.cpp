#include <gtest/gtest.h>

#include "app/loading/playlist_load_exception.h"
#include "app/loading/playlist_load_progress.h"

#include <cmath>
#include <limits>

TEST(LoadProgressMeter, FractionOfTotalNeverGoesBack)
{
    LoadProgressMeter meter;
    EXPECT_DOUBLE_EQ(meter.update(50, LoadPhase::downloading, 100), 0.46);
    EXPECT_DOUBLE_EQ(meter.update(40, LoadPhase::downloading, 100), 0.46);
    EXPECT_DOUBLE_EQ(meter.update(500, LoadPhase::downloading, 100), 0.92);
    EXPECT_DOUBLE_EQ(meter.update(0, LoadPhase::processing, std::nullopt), 0.92);
}

TEST(LoadProgressMeter, WithoutUsableTotalApproachesDownloadShare)
{
    LoadProgressMeter meter;
    EXPECT_NEAR(meter.update(40 * 1024 * 1024, LoadPhase::downloading, 0), 0.5815, 0.001);
    EXPECT_NEAR(meter.update(4000LL * 1024 * 1024, LoadPhase::downloading, std::nullopt), 0.92, 1e-9);
    LoadProgressMeter fresh;
    EXPECT_DOUBLE_EQ(fresh.update(0, LoadPhase::downloading, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(fresh.update(0, LoadPhase::processing, std::nullopt), 0.92);
}

TEST(MegabytesText, OneDecimal)
{
    EXPECT_EQ(megabytesText(1572864), u"1.5");
    EXPECT_EQ(megabytesText(0), u"0.0");
    EXPECT_EQ(megabytesText(13107200), u"12.5");
}

TEST(PlaylistLoadException, TextFormAndDeclarationOrder)
{
    EXPECT_EQ(PlaylistLoadException(PlaylistLoadFailure::notFound, 404).toString(),
              u"PlaylistLoadException(PlaylistLoadFailure.notFound, status: 404)");
    EXPECT_EQ(PlaylistLoadException(PlaylistLoadFailure::offline).toString(),
              u"PlaylistLoadException(PlaylistLoadFailure.offline, status: null)");
    const char* names[] = {"network",      "timeout",     "httpStatus",  "empty",
                           "unauthorized", "offline",     "interrupted", "rejected",
                           "notFound",     "serverError", "invalid",     "cancelled"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(playlistLoadFailureName(PlaylistLoadFailure(i)), QLatin1String(names[i])) << i;
}
