/*
 * Checks how tracks, picture fits, episodes, suggestions and downloads are described to the user.
 * Plain records and enum values go into the label functions together with a text table, and the
 * result is compared with the getter that should have been chosen. This tests the choice of text
 * and the values put into it, while a few literal checks pin the final wording. Where a function
 * returns an optional, no value means that there is nothing to show.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/download_labels.h"
#include "app/l10n/playback_labels.h"
#include "tests/app/l10n/text_tables.h"

// Labels are checked in English and in German: a wrong key fails, not only a wrong English text.
TEST(PlaybackLabelsTest, TrackLabels)
{
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        const AppLocalizations& l10n = table(language);
        const QString spanish = l10n.languageName(QStringLiteral("es"));
        // A title that merely repeats the language is dropped, in the German table too, although
        // the title is English. A different title is added to the language, and a title without a
        // language stands alone. With neither, the track number is used. Six channels read as 5.1
        // and one as mono.
        const struct {
            TrackDescription description;
            QString label;
        } rows[] = {
            {describeTrack(QStringLiteral("es"), 1, QStringLiteral("Spanish")), spanish},
            {describeTrack(QStringLiteral("es"), 1, QStringLiteral("Commentary")),
             l10n.trackLanguageAndTitle(spanish, QStringLiteral("Commentary"))},
            {describeTrack(std::nullopt, 3, std::nullopt), l10n.trackUntitled(3)},
            {describeTrack(QStringLiteral("es"), 1, std::nullopt, 6), l10n.trackWithLayout(spanish, QStringLiteral("5.1"))},
            {describeTrack(QStringLiteral("es"), 1, std::nullopt, 1), l10n.trackWithLayout(spanish, l10n.trackLayoutMono())},
            {describeTrack(std::nullopt, 1, QStringLiteral("Director")), QStringLiteral("Director")},
        };
        for (const auto& row : rows)
            EXPECT_EQ(TrackDescriptionLabel::label(row.description, l10n), row.label) << row.description.toString().toStdString();
    }
    // The loop takes its expected name from the same table, so this literal makes sure that the
    // name itself is right.
    EXPECT_EQ(TrackDescriptionLabel::label(describeTrack(QStringLiteral("es"), 1, QStringLiteral("Spanish")), table("en")), "Spanish");
    // The title is compared without case, also for letters beyond ASCII.
    const AppLocalizations& russian = table("ru");
    const QString name = russian.languageName(QStringLiteral("ru"));
    // Built directly and not through describeTrack(), so the upper-case title reaches label() and
    // the comparison has to happen there.
    const TrackDescription upper{QStringLiteral("ru"), name.toUpper(), std::nullopt, 1};
    // Makes sure that the two spellings really differ; otherwise the next check would pass without
    // ignoring case.
    EXPECT_NE(name, name.toUpper());
    EXPECT_EQ(TrackDescriptionLabel::label(upper, russian), name);
}

TEST(PlaybackLabelsTest, AutonymsFitsEpisodesAndSuggestions)
{
    // The region does not matter when the language has an autonym. Without one the whole tag comes
    // back, region included, as with sv-SE below.
    EXPECT_EQ(languageAutonym(AppLocale::fromTag(u"pt-BR")), QStringLiteral("Português"));
    EXPECT_EQ(languageAutonym(AppLocale::fromTag(u"sv")), QStringLiteral("sv"));
    EXPECT_EQ(languageAutonym(AppLocale::fromTag(u"sv-SE")), QStringLiteral("sv-SE"));
    EXPECT_EQ(languageAutonym(AppLocale::fromTag(u"ar")), QStringLiteral("العربية"));

    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        const AppLocalizations& l10n = table(language);
        // Each fit has a label and a longer hint, and both are checked, so swapped getters are
        // noticed.
        const struct {
            VideoFit fit;
            QString label;
            QString hint;
        } fits[] = {
            {VideoFit::original, l10n.videoFitOriginal(), l10n.videoFitOriginalHint()},
            {VideoFit::wide, l10n.videoFitWide(), l10n.videoFitWideHint()},
            {VideoFit::standard, l10n.videoFitStandard(), l10n.videoFitStandardHint()},
            {VideoFit::zoom, l10n.videoFitZoom(), l10n.videoFitZoomHint()},
            {VideoFit::stretch, l10n.videoFitStretch(), l10n.videoFitStretchHint()},
        };
        QStringList labels;
        for (const auto& row : fits) {
            EXPECT_EQ(VideoFitLabels::label(row.fit, l10n), row.label);
            EXPECT_EQ(VideoFitLabels::description(row.fit, l10n), row.hint);
            labels.append(row.label);
        }
        // With duplicates removed, five labels must remain. Two fits with the same label could not
        // be told apart in a menu.
        labels.removeDuplicates();
        EXPECT_EQ(labels.size(), 5);

        // An episode without a season uses the shorter text instead of showing an empty season.
        EXPECT_EQ(EpisodePositionLabel::label({std::nullopt, 7}, l10n), l10n.commonEpisode(7));
        EXPECT_EQ(EpisodePositionLabel::label({2, 7}, l10n), l10n.commonSeasonEpisode(2, 7));

        UpNextSuggestion series;
        series.isSeries = true;
        series.seasonCount = 1;
        series.episodeCount = 10;
        // With a single season only the episodes are named; with three, below, both counts appear.
        EXPECT_EQ(UpNextSuggestionLabel::detailLabel(series, l10n), l10n.upNextSeriesEpisodes(10));
        series.seasonCount = 3;
        series.episodeCount = 30;
        EXPECT_EQ(UpNextSuggestionLabel::detailLabel(series, l10n), l10n.upNextSeriesSeasonsEpisodes(3, 30));
        UpNextSuggestion channel;
        // A suggestion that is not a series shows its group, and without a group it has no detail
        // line.
        EXPECT_EQ(UpNextSuggestionLabel::detailLabel(channel, l10n), std::nullopt);
        channel.group = QStringLiteral("Drama");
        EXPECT_EQ(UpNextSuggestionLabel::detailLabel(channel, l10n), "Drama");
    }
    EXPECT_EQ(EpisodePositionLabel::label({2, 7}, table("en")), "Season 2 · Episode 7");
}

TEST(DownloadLabelsTest, StatusFailureConversionAndBlocks)
{
    for (const char* language : {"en", "tr"}) {
        SCOPED_TRACE(language);
        const AppLocalizations& l10n = table(language);
        // Makes a record with just the fields a row needs. The defaults leave the total and the
        // conversion progress unknown.
        const auto record = [](DownloadStatus status, std::optional<qint64> total = {}, qint64 done = 0,
                               std::optional<double> converting = {}) {
            DownloadRecord r;
            r.status = status;
            r.bytesTotal = total;
            r.bytesDone = done;
            r.conversionProgress = converting;
            return r;
        };
        // Percentages are cut, not rounded: 4567 of 10000 is 45.67 and shows 45, and 999 of 1000
        // shows 99, so unfinished work does not read as 100. An unknown or zero total gives the
        // plain text, as there is nothing to divide by. Conversion does the same for progress that
        // is missing, 0.0 or not a number; 0.999 shows 99.
        const struct {
            DownloadRecord record;
            QString label;
        } statuses[] = {
            {record(DownloadStatus::queued), l10n.downloadStatusQueued()},
            {record(DownloadStatus::downloading, 10000, 4567), l10n.downloadStatusProgress(45)},
            {record(DownloadStatus::downloading, 1000, 999), l10n.downloadStatusProgress(99)},
            {record(DownloadStatus::downloading, std::nullopt, 999), l10n.downloadStatusDownloading()},
            {record(DownloadStatus::downloading, 0, 999), l10n.downloadStatusDownloading()},
            {record(DownloadStatus::interrupted), l10n.downloadStatusInterrupted()},
            {record(DownloadStatus::failed), l10n.downloadStatusFailed()},
            {record(DownloadStatus::converting, {}, 0, 0.0), l10n.downloadStatusConvertingPlain()},
            {record(DownloadStatus::converting, {}, 0, 0.999), l10n.downloadStatusConverting(99)},
            {record(DownloadStatus::converting, {}, 0, std::nan("")), l10n.downloadStatusConvertingPlain()},
            {record(DownloadStatus::converting), l10n.downloadStatusConvertingPlain()},
            {record(DownloadStatus::done), l10n.downloadStatusDone()},
        };
        for (const auto& row : statuses) EXPECT_EQ(DownloadRecordLabels::statusLabel(row.record, l10n), row.label);

        DownloadRecord failed;
        // A record without a failure has no message, whatever its other fields hold.
        EXPECT_EQ(DownloadRecordLabels::failureMessage(failed, l10n), std::nullopt);
        // Only the http failure uses the status, and a missing one is shown as 0.
        const struct {
            DownloadFailure failure;
            std::optional<int> status;
            QString message;
        } failures[] = {
            {DownloadFailure::http, std::nullopt, l10n.downloadFailureHttp(0)},
            {DownloadFailure::http, 403, l10n.downloadFailureHttp(403)},
            {DownloadFailure::notVideo, {}, l10n.downloadFailureNotVideo()},
            {DownloadFailure::noSpace, {}, l10n.downloadFailureNoSpace()},
            {DownloadFailure::fileSystem, {}, l10n.downloadFailureFileSystem()},
            {DownloadFailure::network, {}, l10n.downloadFailureNetwork()},
            {DownloadFailure::unconfirmedEnd, {}, l10n.downloadFailureUnconfirmedEnd()},
        };
        for (const auto& row : failures) {
            failed.failure = row.failure;
            // The record is reused, so the status is set in each round, even to nothing. Otherwise
            // the 403 would stay in the rows after it.
            failed.httpStatus = row.status;
            EXPECT_EQ(DownloadRecordLabels::failureMessage(failed, l10n), row.message);
        }

        // Only notRequested has no message: a conversion that was not asked for needs no word,
        // while one that proved unneeded is still reported.
        const struct {
            ConversionState state;
            std::optional<QString> message;
        } conversions[] = {
            {ConversionState::notRequested, std::nullopt},
            {ConversionState::unneeded, l10n.downloadConvertUnneeded()},
            {ConversionState::copied, l10n.downloadConvertCopied()},
            {ConversionState::audioConverted, l10n.downloadConvertAudio()},
            {ConversionState::converted, l10n.downloadConvertDone()},
            {ConversionState::failed, l10n.downloadConvertFailed()},
            {ConversionState::noEncoder, l10n.downloadConvertNoEncoder()},
            {ConversionState::engineMissing, l10n.downloadConvertEngineMissing()},
            {ConversionState::cancelled, l10n.downloadConvertCancelled()},
            {ConversionState::stopped, l10n.downloadConvertStopped()},
        };
        for (const auto& row : conversions) {
            // A fresh record for each row keeps the status and failure at their defaults, so the
            // message depends on the conversion state alone.
            DownloadRecord converted;
            converted.conversion = row.state;
            EXPECT_EQ(DownloadRecordLabels::conversionMessage(converted, l10n), row.message);
        }

        // A block is the reason why a download is not offered, and each one has its own text.
        EXPECT_EQ(DownloadBlockLabels::message(DownloadBlock::live, l10n), l10n.downloadBlockedLive());
        EXPECT_EQ(DownloadBlockLabels::message(DownloadBlock::hls, l10n), l10n.downloadBlockedHls());
        EXPECT_EQ(DownloadBlockLabels::message(DownloadBlock::transportStream, l10n),
                  l10n.downloadBlockedTransportStream());
        EXPECT_EQ(DownloadBlockLabels::message(DownloadBlock::audioOnly, l10n), l10n.downloadBlockedAudio());
    }
}
