/*
 * Checks how a download record is turned into what the user sees, from the plain conversion up to
 * the objects behind the screens. The first tests feed hand-made records to the view functions and
 * need no controller. The others use the fixture's real controller and look at the list model, the
 * download button and the dialog while transfers and conversions are moved by hand. Changes
 * started by a transfer or a conversion are waited for with spinUntil, while results of a task are
 * read directly after runTask. Several tests carry their state from one step to the next, so their
 * steps cannot be reordered freely.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/channel_ref.h"
#include "app/screens/downloads/download_button_state.h"
#include "app/screens/downloads/download_record_view.h"
#include "app/screens/downloads/downloads_dialog_state.h"
#include "app/screens/downloads/downloads_list_model.h"
#include "app/widgets/short_message.h"
#include "core/models/library_keys.h"
#include "downloads_fixture.h"

namespace {

// Has 250 bytes done of 1000 by default, hence the 0.25 in the table below. Pass std::nullopt for
// a download whose size is unknown.
DownloadRecord downloadsViewRecord(DownloadStatus status, std::optional<qint64> total = 1000)
{
    DownloadRecord record;
    record.id = QStringLiteral("src|movie:1");
    record.item = downloadsScreenEntry(QStringLiteral("Film"), QStringLiteral("http://h/movie/u/p/1.mkv"));
    record.status = status;
    record.bytesDone = 250;
    record.bytesTotal = total;
    return record;
}

// Keeps only the action of each menu item, in menu order, so tests do not depend on the other
// values in the map. An item without an action shows up as an empty string.
QStringList downloadsMenuKeys(const QVariantList& items)
{
    QStringList keys;
    for (const QVariant& item : items)
        keys.append(item.toMap().value(QStringLiteral("action")).toString());
    return keys;
}

} // namespace

// What a record shows, status by status: indicator, bar, status menu and dialog buttons.
TEST(DownloadRecordViewTest, EachStatusShowsItsIndicatorBarAndActions)
{
    // One row of the table: a record and what it should show. An indicatorValue of -1 stands for
    // an indicator without a fraction; barValue is 0 when the bar is a spinner or absent.
    struct Case {
        const char* name;
        DownloadRecord record;
        QString indicator;
        double indicatorValue;
        QString bar;
        double barValue;
        QStringList menu;
        QStringList row;
    };
    DownloadRecord convertingHalf = downloadsViewRecord(DownloadStatus::converting);
    convertingHalf.conversionProgress = 0.5;
    // Progress of exactly 0 is its own case: the bar is a spinner and the indicator has no
    // fraction, where 0.5 gives a bar filled to one half.
    DownloadRecord convertingStarting = downloadsViewRecord(DownloadStatus::converting);
    convertingStarting.conversionProgress = 0.0;
    DownloadRecord doneFailedConversion = downloadsViewRecord(DownloadStatus::done);
    doneFailedConversion.conversion = ConversionState::failed;
    DownloadRecord doneConverted = downloadsViewRecord(DownloadStatus::done);
    doneConverted.conversion = ConversionState::converted;
    // Menu and row actions differ only while converting, where the menu offers "delete" and the
    // row "cancel". An interrupted download without a total keeps its "value" bar, at 0, while a
    // running one without a total gets a spinner.
    const std::vector<Case> cases = {
        {"queued", downloadsViewRecord(DownloadStatus::queued), "spinner", -1, "spinner", 0, {"cancel"}, {"cancel"}},
        {"downloading", downloadsViewRecord(DownloadStatus::downloading), "progress", 0.25, "value", 0.25,
         {"pause", "cancel"}, {"pause", "cancel"}},
        {"downloading, no total", downloadsViewRecord(DownloadStatus::downloading, std::nullopt), "spinner", -1,
         "spinner", 0, {"pause", "cancel"}, {"pause", "cancel"}},
        {"interrupted", downloadsViewRecord(DownloadStatus::interrupted), "paused", -1, "value", 0.25,
         {"resume", "delete"}, {"resume", "delete"}},
        {"interrupted, no total", downloadsViewRecord(DownloadStatus::interrupted, std::nullopt), "paused", -1,
         "value", 0, {"resume", "delete"}, {"resume", "delete"}},
        {"failed", downloadsViewRecord(DownloadStatus::failed), "failed", -1, "none", 0, {"retry", "delete"},
         {"retry", "delete"}},
        {"converting", convertingHalf, "converting", 0.5, "value", 0.5, {"skipConversion", "delete"},
         {"skipConversion", "cancel"}},
        {"converting, starting", convertingStarting, "converting", -1, "spinner", 0, {"skipConversion", "delete"},
         {"skipConversion", "cancel"}},
        {"done", doneConverted, "done", -1, "none", 0, {"showFolder", "delete"}, {"showFolder", "delete"}},
        {"done, conversion failed", doneFailedConversion, "warning", -1, "none", 0, {"showFolder", "delete"},
         {"showFolder", "delete"}},
    };
    const AppLocalizations& l10n = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    for (const Case& c : cases) {
        // Names the case in each failure message, since the checks share the same lines.
        SCOPED_TRACE(c.name);
        const DownloadRecordView view = downloadRecordView(c.record, l10n);
        EXPECT_EQ(view.indicator, c.indicator);
        EXPECT_DOUBLE_EQ(view.indicatorValue, c.indicatorValue);
        EXPECT_EQ(view.bar, c.bar);
        EXPECT_DOUBLE_EQ(view.barValue, c.barValue);
        // Actions are chosen from the status alone, so a done record offers the same ones whether
        // or not its conversion failed.
        EXPECT_EQ(downloadMenuActions(c.record.status), c.menu);
        EXPECT_EQ(downloadRowActions(c.record.status), c.row);
    }
}

TEST(DownloadRecordViewTest, TextsOfSizeTooltipAndConversion)
{
    // English is fixed here because the texts below are compared word for word.
    const AppLocalizations& l10n = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    DownloadRecord record = downloadsViewRecord(DownloadStatus::downloading, 4096);
    // 1024 of 4096 bytes is 25%, and with 1024 bytes to the KB the sizes read 1.0 KB and 4.0 KB.
    record.bytesDone = 1024;
    DownloadRecordView view = downloadRecordView(record, l10n);
    EXPECT_EQ(view.sizeLine, QStringLiteral("Downloading 25% · 1.0 KB of 4.0 KB"));
    EXPECT_EQ(view.tooltip, QStringLiteral("Downloading 25%"));

    record.status = DownloadStatus::failed;
    record.failure = DownloadFailure::http;
    // The HTTP status is woven into the failure text, which then appears both alone and as the
    // second line of the tooltip.
    record.httpStatus = 404;
    view = downloadRecordView(record, l10n);
    EXPECT_EQ(view.tooltip, QStringLiteral("Download failed\nThe server rejected the download (error 404)."));
    EXPECT_EQ(view.failureText, QStringLiteral("The server rejected the download (error 404)."));

    // Done: the file's size alone; a conversion that kept the original warns.
    record = downloadsViewRecord(DownloadStatus::done, 4096);
    record.bytesDone = 4096;
    record.conversion = ConversionState::engineMissing;
    view = downloadRecordView(record, l10n);
    EXPECT_EQ(view.sizeLine, QStringLiteral("Downloaded · 4.0 KB"));
    EXPECT_TRUE(view.conversionWarns);
    EXPECT_EQ(view.tooltip, QStringLiteral("Downloaded\nThe conversion component is missing: the original was kept."));
    // Copied counts as a good result, so the same record stops warning once only this field
    // changes.
    record.conversion = ConversionState::copied;
    EXPECT_FALSE(downloadRecordView(record, l10n).conversionWarns);
}

using DownloadsListModelTest = DownloadsScreenFixture;

// A notice changes only the rows whose record changed; records that come or go insert or remove
// their row; nothing resets the list.
TEST_F(DownloadsListModelTest, NoticesChangeOnlyTheRowsThatChanged)
{
    const ChannelPtr first = movie(QStringLiteral("First"), 1);
    const ChannelPtr second = movie(QStringLiteral("Second"), 2);
    // Started in this order, so the newest-first list has Second in row 0 and First in row 1.
    auto firstTransfer = running(first);
    auto secondTransfer = running(second);

    DownloadsListModel model;
    model.setController(controller.get());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), DownloadsListModel::TitleRole).toString(), QStringLiteral("Second"));

    // The spies are attached after setController, so filling the list for the first time is not
    // counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

    firstTransfer->onProgress(500, 1000);
    ASSERT_TRUE(spinUntil([&] { return !changes.isEmpty(); }));
    // dataChanged carries the top left and bottom right index. Both being row 1 shows that First
    // alone was reported, without Second.
    EXPECT_EQ(changes.constFirst().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changes.constFirst().at(1).toModelIndex().row(), 1);
    // 500 of 1000 bytes gives 0.5.
    EXPECT_EQ(model.data(model.index(1), DownloadsListModel::BarValueRole).toDouble(), 0.5);
    // A notice without a change changes no row.
    changes.clear();
    // Called directly instead of waiting for a notice, so the missing signal can be checked at
    // once.
    model.refresh();
    EXPECT_TRUE(changes.isEmpty());

    const ChannelPtr third = movie(QStringLiteral("Third"), 3);
    // Keeps the start times apart, so that Third sorts above the two older downloads.
    QTest::qWait(5);
    EXPECT_FALSE(controller->request(source, third, DownloadFormat::original).block);
    ASSERT_TRUE(spinUntil([&] { return model.rowCount() == 3; }));
    ASSERT_EQ(inserts.size(), 1);
    // Argument 1 of rowsInserted is the first new row; the newest download goes in at row 0.
    EXPECT_EQ(inserts.constFirst().at(1).toInt(), 0);
    // First and Second are still transferring, so the third download waits in the queue.
    EXPECT_EQ(model.data(model.index(0), DownloadsListModel::StatusRole).toString(), QStringLiteral("queued"));

    // The rows are now Third, Second, First. Row 2 is therefore First, and cancelling it takes its
    // record out of the list.
    model.act(model.data(model.index(2), DownloadsListModel::IdRole).toString(), QStringLiteral("cancel"));
    ASSERT_TRUE(spinUntil([&] { return model.rowCount() == 2; }));
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals.constFirst().at(1).toInt(), 2);
    // Second is still in row 1, below Third, because the removed row was underneath it.
    EXPECT_EQ(model.data(model.index(1), DownloadsListModel::TitleRole).toString(), QStringLiteral("Second"));
    EXPECT_TRUE(resets.isEmpty());
    // Nothing drives this transfer, so Second stays unchanged as the row to compare with; the
    // macro only silences the unused variable warning.
    Q_UNUSED(secondTransfer);
}

using DownloadButtonStateTest = DownloadsScreenFixture;

// Live channels, HLS and audio: no compact button; the full one shows and its press explains
// why in a short message, downloading nothing. Without a controller or a source, no button.
TEST_F(DownloadButtonStateTest, BlockedEntriesAndMissingScope)
{
    struct Case {
        const char* url;
        QString message;
    };
    // Expected texts come from the current localization, so the comparison does not depend on the
    // language in use.
    const AppLocalizations& l10n = currentL10n();
    const std::vector<Case> cases = {
        {"http://127.0.0.1:9/live/u/p/5.ts", l10n.downloadBlockedTransportStream()},
        {"http://127.0.0.1:9/hls/film.m3u8", l10n.downloadBlockedHls()},
        {"http://127.0.0.1:9/music/song.mp3", l10n.downloadBlockedAudio()},
        {"rtmp://127.0.0.1:9/live", l10n.downloadBlockedLive()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const ChannelPtr entry = downloadsScreenEntry(QStringLiteral("Entry"), QString::fromLatin1(c.url));
        DownloadButtonState button;
        button.setController(controller.get());
        button.setSourceId(source);
        button.setEntry(QVariant::fromValue(ChannelRef(entry)));
        // Read before setCompact(false), so this is the compact form, which a new button starts
        // in.
        EXPECT_FALSE(button.shown());
        button.setCompact(false);
        EXPECT_TRUE(button.shown());
        EXPECT_FALSE(button.hasRecord());
        // The full button puts "info-" into its keys, which keeps them apart from those of the
        // compact button for the same entry.
        EXPECT_EQ(button.key(), QStringLiteral("download-info-") + contentKey(*entry));
        EXPECT_EQ(button.formatKey(), QStringLiteral("download-info-format-") + contentKey(*entry));
        // No format given stands for a plain press. The reason is both returned by the task and
        // put into the shared short message, so each is checked.
        EXPECT_EQ(runTask(button.startDownload(std::nullopt)), c.message);
        EXPECT_EQ(ShortMessage::instance()->property("text").toString(), c.message);
        EXPECT_FALSE(recordOf(entry));
    }
    // Looks at the whole list as well, in case a blocked entry left a record under some other key.
    EXPECT_TRUE(controller->records().isEmpty());

    const ChannelPtr film = movie(QStringLiteral("Film"), 4);
    DownloadButtonState button;
    // The entry is set before the controller here, the reverse of the loop above: the button must
    // work out whether it shows after each setter, in whichever order they come.
    button.setEntry(QVariant::fromValue(ChannelRef(film)));
    button.setController(controller.get());
    EXPECT_FALSE(button.shown()); // no source
    button.setSourceId(source);
    EXPECT_TRUE(button.shown());
    EXPECT_EQ(button.key(), QStringLiteral("download-movie:4"));
    // Taking the controller away hides a button that was already showing.
    button.setController(nullptr);
    EXPECT_FALSE(button.shown());
}

// MP4 by default without the converter downloads the original; MP4 chosen from the menu
// downloads nothing. With a record the button follows it: indicator, tooltip, menu.
TEST_F(DownloadButtonStateTest, FormatsAndTheStatusMenu)
{
    // Stored while the converter is still absent, to make MP4 the default for the presses below.
    runTask(controller->setFormat(DownloadFormat::mp4Compatible));
    const ChannelPtr film = movie(QStringLiteral("Film"), 7);
    DownloadButtonState button;
    button.setController(controller.get());
    button.setSourceId(source);
    button.setEntry(QVariant::fromValue(ChannelRef(film)));
    button.setCompact(false);

    // An explicit choice of MP4 is not swapped for the original. The empty message alone would not
    // show that nothing started, so the missing record is checked too.
    EXPECT_EQ(runTask(button.startDownload(DownloadFormat::mp4Compatible)), QString());
    EXPECT_FALSE(recordOf(film));
    EXPECT_EQ(runTask(button.startDownload(std::nullopt)), QString());
    ASSERT_TRUE(recordOf(film));
    // The record carries the format really used, not the MP4 default that was asked for.
    EXPECT_EQ(recordOf(film)->format, DownloadFormat::original);
    // The controller already has the record, but the button may pick it up a little later.
    ASSERT_TRUE(spinUntil([&] { return button.hasRecord(); }));
    EXPECT_EQ(button.key(), QStringLiteral("download-info-movie:7"));

    // With the converter the default MP4 holds; finished, the download converts.
    engine->present = true;
    // A second film with a button of its own, because the first one already has a record in the
    // original format.
    const ChannelPtr other = movie(QStringLiteral("Other"), 8);
    DownloadButtonState converting;
    converting.setController(controller.get());
    converting.setSourceId(source);
    converting.setEntry(QVariant::fromValue(ChannelRef(other)));
    runTask(converting.startDownload(std::nullopt));
    // Fatal on purpose: the next line dereferences the record.
    ASSERT_TRUE(recordOf(other));
    EXPECT_EQ(recordOf(other)->format, DownloadFormat::mp4Compatible);
    std::shared_ptr<HeldDownloads::Transfer> transfer;
    // The button started this download instead of running(), so its transfer has to be fetched
    // here.
    ASSERT_TRUE(spinUntil([&] { return (transfer = held.of(other->url())) != nullptr; }));
    // Finishing the transfer is what starts the conversion, since the record's format is MP4.
    transfer->finishWith = 2048;
    ASSERT_TRUE(reaches(other, DownloadStatus::converting));
    // The record changes first and the button follows, hence a second wait after the one on the
    // record.
    ASSERT_TRUE(spinUntil([&] { return converting.indicator() == QLatin1String("converting"); }));
    EXPECT_EQ(downloadsMenuKeys(converting.menuItems()), (QStringList{"skipConversion", "delete"}));

    // A failed conversion: done, amber warning, the conversion text in the tooltip.
    ASSERT_TRUE(spinUntil([&] { return held.conversion() != nullptr; }));
    held.conversion()->outcome = ConvertOutcome{ConversionState::failed, {}};
    ASSERT_TRUE(reaches(other, DownloadStatus::done));
    ASSERT_TRUE(spinUntil([&] { return converting.indicator() == QLatin1String("warning"); }));
    // The status stays "done", so only the second line of the tooltip tells the user that the
    // conversion failed.
    EXPECT_EQ(converting.tooltip(), currentL10n().downloadStatusDone() + u'\n' + currentL10n().downloadConvertFailed());
    EXPECT_EQ(downloadsMenuKeys(converting.menuItems()), (QStringList{"showFolder", "delete"}));

    converting.act(QStringLiteral("showFolder"));
    ASSERT_TRUE(spinUntil([&] { return launcher.called(); }));
    converting.act(QStringLiteral("delete"));
    // Deleting removes the record, and the button then goes back to having none.
    ASSERT_TRUE(spinUntil([&] { return !converting.hasRecord(); }));
    EXPECT_FALSE(recordOf(other));
}

using DownloadsDialogStateTest = DownloadsScreenFixture;

// Saving and choosing are tasks, so each is run to its end before the state is read. The converter
// steps build on one another: MP4 has to be selected before removing the converter can be seen to
// deselect it.
TEST_F(DownloadsDialogStateTest, FolderAndConverter)
{
    DownloadsDialogState state;
    state.setController(controller.get());
    EXPECT_EQ(state.folderText(), controller->folder());

    // A folder inside a file cannot be made: the editor stays open with the typed text.
    const QString file = dir.filePath(QStringLiteral("plain-file"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    state.editFolder();
    // A path below a plain file cannot become a folder, which makes save() fail without any change
    // to permissions.
    const QString unusable = file + QStringLiteral("/inside");
    state.setFolderText(unusable);
    EXPECT_FALSE(runTask(state.save()));
    EXPECT_TRUE(state.editingFolder());
    EXPECT_TRUE(state.folderInvalid());
    EXPECT_EQ(state.folderText(), unusable);

    // An empty entry goes back to the default, shown again in the field.
    state.setFolderText(QString());
    // This save starts from the failed one, so it also shows that the error mark is cleared and
    // the editor closes.
    EXPECT_TRUE(runTask(state.save()));
    EXPECT_FALSE(state.editingFolder());
    EXPECT_FALSE(state.folderInvalid());
    // Compared with the controller's folder, because the field must show the folder in use and not
    // the empty text that was entered.
    EXPECT_EQ(state.folderText(), controller->folder());

    // MP4 without the converter changes nothing; with it, MP4; removing it selects original.
    runTask(state.choose(DownloadFormat::mp4Compatible));
    EXPECT_FALSE(state.mp4());
    // The fixture shares this engine with the controller, so setting the flag acts as an installed
    // converter for both.
    engine->present = true;
    runTask(state.choose(DownloadFormat::mp4Compatible));
    EXPECT_TRUE(state.mp4());
    EXPECT_TRUE(state.engineInstalled());
    runTask(controller->removeEngine());
    // Read straight after the task, with no wait: the dialog must already have dropped MP4 when
    // the removal is finished.
    EXPECT_FALSE(state.mp4());
    EXPECT_FALSE(state.engineInstalled());
}
