// The channel organizer inside the real program: with "organizer_enabled" on, the home's live
// categories are the organizer's, in genre order, copies of a channel one row; after a restart
// the organization comes from the profile file; a language switch relabels them. Screenshots of
// both views organized, for a person to look at, are taken when VEXILO_ORGANIZER_SHOTS names an
// output folder.
#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/organize/channel_organizer.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_views_model.h"
#include "main_window_fixture.h"
#include "tests/support/item_tree.h"
#include "tests/support/program_screenshot.h"

namespace {

// Names the output folder for both screenshot tests of this suite; while it is unset or empty they
// skip themselves.
constexpr const char* organizerShotsVariable = "VEXILO_ORGANIZER_SHOTS";
// Set in the rerun, where the pictures are taken. A run that finds it unset starts the rerun and
// returns, so the two cannot start each other without end.
constexpr const char* organizerShotsChild = "VEXILO_ORGANIZER_SHOTS_CHILD";

// Live names as providers write them: copies across groups, tags and qualities.
QByteArray organizerProgramList()
{
    // Fourteen rows, of which two are second copies: ESPN appears in two groups, and Discovery
    // Channel appears with and without HD. Organized, that leaves 14 - 2 = 12 channels, the number
    // the tests expect.
    const char* rows[][2] = {
        {"USA | Deportes", "US: ESPN HD"},        {"US Sports", "US: ESPN"},
        {"News", "CNN International"},           {"News", "BBC World News"},
        {"MX | Infantil", "MX: Canal 5 FHD"},     {"Kids", "Cartoon Network"},
        {"Kids", "Disney Channel HD"},           {"ES | Deportes", "ES: Movistar LaLiga"},
        {"Music", "MTV Hits"},                   {"Documentales", "Discovery Channel"},
        {"Documentales", "Discovery Channel HD"}, {"Movies", "HBO"},
        {"News", "Al Jazeera"},                  {"Varios", "Zeta Uno"},
    };
    QByteArray text = "#EXTM3U\n";
    int n = 0;
    // Copies get streams of their own as well, numbered from 1 to 14 in the order of the rows.
    for (const auto& row : rows)
        text += QByteArray("#EXTINF:-1 group-title=\"") + row[0] + "\"," + row[1] +
                "\nhttp://example.test/live/u/p/" + QByteArray::number(++n) + ".ts\n";
    return text;
}

// Collects what Qt's item views warn of while it lives (a view making a row the model no longer
// has), passing every message on.
class OrganizerViewWarnings {
public:
    // Qt takes a plain function as its handler, so the state lives in static storage rather than
    // in the object. This allows one instance at a time: a second would store handle() as its own
    // predecessor, and handle() would then call itself.
    OrganizerViewWarnings() { previous() = qInstallMessageHandler(&OrganizerViewWarnings::handle); }
    // Puts back the handler that was there before, so later tests log as usual.
    ~OrganizerViewWarnings() { qInstallMessageHandler(previous()); }
    OrganizerViewWarnings(const OrganizerViewWarnings&) = delete;
    OrganizerViewWarnings& operator=(const OrganizerViewWarnings&) = delete;
    const QStringList& warnings() const { return seen(); }

private:
    static QStringList& seen()
    {
        static QStringList messages;
        return messages;
    }
    // Null until the constructor has stored the handler it replaced, which is why handle() checks
    // it before the call.
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Picks messages by how their text begins, whatever their type, and records them in the
        // order they arrive. Other messages are passed on without being recorded.
        if (message.startsWith(QLatin1String("DelegateModel"))) seen().append(message);
        if (previous()) previous()(type, context, message);
    }
};

// Runs the real program on a list that is both in the disk cache and on the loopback server. A
// test stores the source, seeds further settings and calls start(); stop() followed by start() is
// a restart, since the stored settings and cached files stay. The tests then look at two sides:
// the organizer and the playlist it yields, through services(), and what the window shows, through
// object names in its item tree.
class OrganizerInProgramTest : public MainWindowWithListTest {
protected:
    // Call before start(). The list is also written in the program's binary cache format, so a
    // start finds an early copy on disk before the server has answered.
    void storeOrganizerSource()
    {
        const PlaylistSourcePtr stored = source();
        seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
        seed(QStringLiteral("selected_source"), stored->id());
        // On by default here. A test that wants it off seeds the same key again after this call,
        // and the later value counts.
        seed(QStringLiteral("organizer_enabled"), QStringLiteral("on"));
        // The cached copy is made from the same text the server sends, with the program's own
        // parser, so a refresh brings the same channels.
        M3uChunkedParser parser(std::nullopt, {});
        parser.add(organizerProgramList());
        const PlaylistPtr playlist = parser.finish();
        // The folder has to exist before the file can be opened in it; on a fresh profile nothing
        // has made it yet.
        ASSERT_TRUE(tryMakePrivateFolder(playlistsFolder()));
        // The name is built from the source's cache key, as the program must be able to find the
        // file for the selected source.
        QFile file(QDir(playlistsFolder())
                       .filePath(QStringLiteral("playlist_") + playlistCacheKey(*stored) + QStringLiteral(".vlist")));
        ASSERT_TRUE(openPrivateFile(file, QIODevice::WriteOnly | QIODevice::Truncate));
        writePlaylistBinarySync(file, *playlist);
        // The loopback server serves the same list when the program refreshes it.
        server.route("/lista.m3u", HttpResponse{.headers = {}, .body = organizerProgramList()});
    }
    static QString playlistsFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("playlists"));
    }
    // Where the organizer keeps its result for this source, under the same cache key as the
    // playlist. Tests wait for the file to appear and compare its modification time to see whether
    // it was written again.
    QString profileFile() const
    {
        return QDir(playlistsFolder())
            .filePath(QStringLiteral("organized_") + playlistCacheKey(*source()) + QStringLiteral(".json.gz"));
    }
    // Looked up on each call rather than stored, because a restart replaces the screen and its
    // controller. Null while there is no home.
    HomeController* home() const
    {
        QObject* screen = find<QObject>(QStringLiteral("home-screen"));
        return screen ? qobject_cast<HomeController*>(screen->property("home").value<QObject*>()) : nullptr;
    }
    // The labels of the live tab's views as the home shows them.
    QStringList viewLabels() const
    {
        HomeController* state = home();
        if (!state) return {};
        auto* views = qobject_cast<QAbstractItemModel*>(state->property("views").value<QObject*>());
        if (!views) return {};
        // The role's number is found by its name; -1 if the model has no "label" role.
        const int labelRole = views->roleNames().key("label", -1);
        QStringList labels;
        for (int row = 0; row < views->rowCount(); ++row)
            labels << views->data(views->index(row, 0), labelRole).toString();
        return labels;
    }
    // What the home is given to show in the current language. While nothing is organized this is
    // the loaded playlist itself, a fact organizerSettled() uses.
    PlaylistPtr shownPlaylist() const
    {
        return services().controller->displayPlaylist(lookupAppLocalizations(currentLocale()));
    }
    // The loaded list (the program may load it twice at start: an early copy, then the
    // selected source's) is organized and nothing is being made: the organizer has an
    // organization to edit.
    bool organizerSettled() const
    {
        const PlaylistPtr loaded = services().controller->playlist();
        const ChannelOrganizer& organizer = services().controller->organizer();
        // Comparing the two pointers is enough: a shown playlist other than the loaded one is the
        // organized one. Asking the organizer alone could accept an organization made for the
        // early copy.
        return loaded && shownPlaylist() != loaded && organizer.organized() && !organizer.busy();
    }
    // The labels must come in this order, but others may stand between them. For views reading
    // All, Sports, Movies, News, the expected Sports and News are found at 1 and 3, which passes;
    // News and Sports would give 3 and then 1, which fails.
    bool organizedLabels(const QStringList& expectedInOrder) const
    {
        const QStringList labels = viewLabels();
        qsizetype at = -1;
        for (const QString& label : expectedInOrder) {
            const qsizetype found = labels.indexOf(label);
            // A missing label is found at -1, which is never above the last position, so this one
            // test covers both a wrong order and an absent label.
            if (found <= at) return false;
            at = found;
        }
        return true;
    }
    // The channel panel's row whose name reads `name`.
    QQuickItem* rowNamed(const QString& name) const
    {
        if (!window()) return nullptr;
        // Delegates hang in the item tree only.
        for (QQuickItem* row : itemsNamed(window()->contentItem(), QStringLiteral("channel-row"))) {
            QQuickItem* label = itemNamed(row, QStringLiteral("channel-row-name"));
            if (row->isVisible() && label && label->property("text").toString() == name) return row;
        }
        return nullptr;
    }
    // Clicks the item's centre without scrolling to it first, so the item must lie inside the
    // window.
    void clickItem(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), button, {}, centre.toPoint());
    }
    // Shows the live view whose label reads `label`.
    bool showView(const QString& label)
    {
        // The label's position equals the model's row, since viewLabels() adds one label per row.
        const qsizetype at = viewLabels().indexOf(label);
        if (at < 0 || !home()) return false;
        home()->chooseView(int(at));
        return true;
    }
    // Popups of screens already replaced may linger as objects: any open one counts.
    bool dialogOpen(const QString& name) const
    {
        return spinUntil([&] {
            // Without a window no dialog can be open; the wait goes on in case one appears.
            if (!window()) return false;
            for (QObject* dialog : window()->findChildren<QObject*>(name))
                if (dialog->property("opened").toBool()) return true;
            return false;
        });
    }
    // The shown item of that name in the window's item tree (popups' items hang in its overlay);
    // items of replaced screens, still alive as objects, are not looked at.
    QQuickItem* shownItem(const QString& name) const
    {
        if (!window()) return nullptr;
        QQuickItem* item = visibleItemNamed(window()->contentItem(), name);
        return item && item->isVisible() ? item : nullptr;
    }
    // Waits for the item, then another 300 ms so that a dialog still opening comes to rest before
    // the click.
    void clickIn(const QString& name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (item = shownItem(name)) != nullptr; })) << name.toStdString();
        spinUntil([] { return false; }, std::chrono::milliseconds(300));
        clickItem(item);
    }

    // The organize dialog of a news channel, then its move, merge and name questions.
    void shootOrganizeDialogs(const QString& out, const QString& suffix)
    {
        // Taken for the current language, so the same steps find the News view in the Arabic
        // round.
        const AppLocalizations& texts = lookupAppLocalizations(currentLocale());
        ASSERT_TRUE(spinUntil([&] { return organizerSettled(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(showView(texts.organizerGenreNews()));
        // Right-clicks a row and tells whether the dialog came up. It returns a value, so it
        // cannot use ASSERT itself; the callers assert on the result.
        const auto openOn = [&] {
            QQuickItem* row = nullptr;
            spinUntil([&] {
                const QList<QQuickItem*> rows = itemsNamed(window()->contentItem(), QStringLiteral("channel-row"));
                // Goes through the rows to the end and so keeps the last visible one. Which
                // channel it is does not matter for the pictures.
                for (QQuickItem* r : rows)
                    if (r->isVisible()) row = r;
                return row != nullptr;
            });
            if (!row) return false;
            clickItem(row, Qt::RightButton);
            return dialogOpen(QStringLiteral("organize-channel-dialog"));
        };
        // Takes the picture and closes the dialog with Escape, so each picture starts from the
        // plain home. The name "dialog-wide" with the suffix "-arabic" becomes
        // "organize-dialog-wide-arabic".
        const auto shoot = [&](const QString& name) {
            spinUntil([] { return false; }, std::chrono::milliseconds(400));
            saveWindowScreenshot(window(), out, QStringLiteral("organize-%1%2").arg(name, suffix));
            QTest::keyClick(window(), Qt::Key_Escape);
            spinUntil([] { return false; }, std::chrono::milliseconds(300));
        };
        for (const int width : {1280, 700}) {
            window()->resize(width, 800);
            spinUntil([&] { return window()->width() == width; });
            const QString size = width == 1280 ? QStringLiteral("wide") : QStringLiteral("narrow");
            ASSERT_TRUE(openOn());
            shoot(QStringLiteral("dialog-") + size);
            // The item to click in the organize dialog, and the word its picture is named by.
            const std::pair<const char*, const char*> questions[] = {{"organize-action-move", "move"},
                                                                     {"organize-action-merge", "merge"},
                                                                     {"organize-action-rename", "text"}};
            for (const auto& [action, name] : questions) {
                // The picture before this one ended with Escape, so the organize dialog is opened
                // anew for every question.
                ASSERT_TRUE(openOn());
                clickIn(QString::fromLatin1(action));
                shoot(QString::fromLatin1(name) + u'-' + size);
            }
        }
        // The caller goes on with the wide window it had before.
        window()->resize(1280, 800);
    }

    // Takes the program down first, while the translations and the engine it runs on still exist.
    // Anything obtained earlier from services(), home() or window() is gone afterwards and has to
    // be fetched again after the next start().
    void stop()
    {
        program.reset();
        l10n.reset();
        engine.reset();
    }
};

} // namespace

TEST_F(OrganizerInProgramTest, TheHomesLiveCategoriesAreTheOrganizersAndSurviveARestart)
{
    storeOrganizerSource();
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    ASSERT_TRUE(start());
    ASSERT_TRUE(services().controller->organizer().enabled());
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    // The order in which the genre views must follow each other; other views may come between
    // them.
    const QStringList genreOrder{en.organizerGenreSports(), en.organizerGenreNews(), en.organizerGenreKids()};
    ASSERT_TRUE(spinUntil([&] { return organizedLabels(genreOrder); }, std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();
    // Copies of ESPN and of Discovery Channel are one row each.
    const PlaylistPtr shown = shownPlaylist();
    ASSERT_TRUE(shown);
    // Fourteen rows in the list, less the second ESPN and the second Discovery Channel.
    EXPECT_EQ(shown->catalog().live.size(), 12);
    // The file is written after the home already shows the result, so it is waited for. Stopping
    // earlier could leave the restart nothing to read.
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(profileFile()); }));
    // Noted before the restart; if the second run made the profiles again, the file would carry a
    // later time.
    const QDateTime written = QFileInfo(profileFile()).lastModified();
    const QStringList firstLabels = viewLabels();

    stop();
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return organizedLabels(genreOrder); }, std::chrono::seconds(30)));
    // The whole list of labels is compared, not just the genres, so the restored organization must
    // give the same views in the same order.
    EXPECT_EQ(viewLabels(), firstLabels);
    // The profiles were read, not made again: the file was not rewritten.
    spinUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(QFileInfo(profileFile()).lastModified(), written);

    // Arabic labels after a language switch.
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    const AppLocalizations& ar = lookupAppLocalizations(AppLocale::fromTag(u"ar"));
    // The same two genres in the same order under their Arabic names: the labels change while the
    // order of the views stays.
    EXPECT_TRUE(spinUntil([&] { return organizedLabels({ar.organizerGenreSports(), ar.organizerGenreNews()}); },
                          std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();

    // The group menu's choice regroups by country (the restarted program's organizer).
    runTask(services().controller->organizer().setDimension(ChannelDimension::country));
    EXPECT_TRUE(spinUntil([&] { return viewLabels().contains(QStringLiteral("United States")); },
                          std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();
}

// An organization that comes after the home shows (the organizer switched on, another grouping)
// changes the home's rows where they stand: the home's view, its sidebar and channel list and
// the rows that stay are the same items as before.
TEST_F(OrganizerInProgramTest, ALaterOrganizationUpdatesTheHomeInPlace)
{
    storeOrganizerSource();
    // Replaces the "on" stored by the call above, so the home is first built from the provider's
    // groups.
    seed(QStringLiteral("organizer_enabled"), QStringLiteral("off"));
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    ASSERT_TRUE(start());
    // A provider group among the views confirms that the home stands on the unorganized list.
    ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(QStringLiteral("Documentales")); }));
    const auto shownRows = [this] {
        QList<QQuickItem*> rows;
        for (QQuickItem* row : itemsNamed(window()->contentItem(), QStringLiteral("channel-row")))
            if (row->isVisible()) rows << row;
        return rows;
    };
    // The order matters: the checks at the end pair each name with the item kept at the same
    // position.
    const char* names[] = {"classic-home", "sidebar-list", "home-channel-panel", "channel-list"};
    QList<QPointer<QQuickItem>> kept;
    for (const char* name : names) {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (item = shownItem(QString::fromLatin1(name))) != nullptr; })) << name;
        // A guarded pointer turns null when its item is destroyed, which is how a rebuilt part of
        // the home is noticed later.
        kept << QPointer<QQuickItem>(item);
    }
    ASSERT_TRUE(spinUntil([&] { return !shownRows().isEmpty(); }));
    // Once the list has made the rows of its height.
    spinUntil([] { return false; }, std::chrono::milliseconds(300));
    // The row shown for each stream.
    const auto rowsByStream = [&] {
        QHash<QString, QQuickItem*> rows;
        for (QQuickItem* row : shownRows())
            rows.insert(row->property("favoriteKey").toString(), row);
        return rows;
    };
    // These pointers are later compared by address and not followed, so it does no harm if a row
    // has been destroyed by then.
    const QHash<QString, QQuickItem*> rowsBefore = rowsByStream();
    // Noted so that the test can tell an update in place from no update at all.
    const int rebuilds = home()->rebuildCount();
    // The sidebar's entries of the views that stay (all channels, favorites, history).
    const auto entries = [this] {
        QList<QQuickItem*> shown;
        // The first three entries stand for views that both groupings have. One not found is null,
        // which the wait below rules out before the entries are noted.
        for (int row = 0; row < 3; ++row)
            shown << shownItem(QStringLiteral("sidebar-entry-%1").arg(row));
        return shown;
    };
    ASSERT_TRUE(spinUntil([&] { return !entries().contains(nullptr); }));
    const QList<QQuickItem*> entriesBefore = entries();

    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    runTask(services().controller->organizer().setEnabled(true));
    // Waits for the genres to show before asking for countries, so the home goes through two
    // separate updates instead of one.
    ASSERT_TRUE(spinUntil([&] { return organizedLabels({en.organizerGenreSports(), en.organizerGenreNews()}); },
                          std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();
    runTask(services().controller->organizer().setDimension(ChannelDimension::country));
    ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(QStringLiteral("United States")); },
                          std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();
    spinUntil([] { return false; }, std::chrono::milliseconds(300));
    // Without this, unchanged items would prove nothing: the home might simply not have followed
    // the organizer.
    EXPECT_GT(home()->rebuildCount(), rebuilds);
    for (int i = 0; i < kept.size(); ++i) {
        // Two different failures: the old item may be destroyed, or it may still exist while a new
        // one is shown in its place.
        EXPECT_TRUE(kept[i]) << names[i] << " was made again";
        EXPECT_EQ(kept[i].data(), shownItem(QString::fromLatin1(names[i]))) << names[i];
    }
    EXPECT_EQ(entries(), entriesBefore) << "the entries of the views that stay were made again";
    // A channel that stays (an organized entry of the same stream) is shown in the same row.
    const QHash<QString, QQuickItem*> rowsAfter = rowsByStream();
    int stayed = 0;
    for (auto it = rowsAfter.cbegin(); it != rowsAfter.cend(); ++it) {
        // A stream that had no row on screen before has nothing to be compared with.
        if (!rowsBefore.contains(it.key())) continue;
        ++stayed;
        EXPECT_EQ(it.value(), rowsBefore.value(it.key()))
            << it.value()->property("name").toString().toStdString() << "'s row was made again";
    }
    // The loop passes on an empty set too, so a good number of rows must really have been
    // compared.
    EXPECT_GE(stayed, 8);
}

// The gallery follows an organization that comes after it shows where it stands: its list,
// the shelves it shows (now the organized ones), their cards and the chips that stay are the
// same items, the shelves are never reset, and no item view warns of a row it was making.
TEST_F(OrganizerInProgramTest, ALaterOrganizationUpdatesTheGalleryInPlace)
{
    // Set up before start() so that it also hears warnings from the first building of the gallery.
    OrganizerViewWarnings views;
    storeOrganizerSource();
    seed(QStringLiteral("organizer_enabled"), QStringLiteral("off"));
    seed(QStringLiteral("home_view"), QStringLiteral("enhanced"));
    ASSERT_TRUE(start());
    window()->resize(1280, 800);
    // The shown shelves, top first, and the cards of the first.
    const auto shelves = [this] {
        QList<QQuickItem*> found;
        // A std::function, because the lambda has to call itself for the children.
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            // Skips the whole branch, since nothing under an invisible item is on screen.
            if (!item->isVisible()) return;
            if (item->objectName().startsWith(QLatin1String("gallery-shelf-"))) found << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window()->contentItem());
        // The order of child items says nothing about where they stand, so the shelves are sorted
        // by their vertical position in the scene.
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    };
    const auto label = [](QQuickItem* shelf) { return shelf->property("label").toString(); };
    // The first shelf belongs to the group of the list's first row, so this label shows the
    // gallery is built from the provider's groups.
    ASSERT_TRUE(spinUntil([&] {
        return !shelves().isEmpty() && label(shelves().first()) == QStringLiteral("USA | Deportes");
    })) << (shelves().isEmpty() ? std::string() : label(shelves().first()).toStdString());
    QQuickItem* list = shownItem(QStringLiteral("gallery-list"));
    ASSERT_TRUE(list);
    const QPointer<QQuickItem> firstShelf(shelves().first());
    QList<QQuickItem*> cards;
    // Shelf and cards may not appear in the same moment, so the cards are asked for until there is
    // at least one.
    ASSERT_TRUE(spinUntil(
        [&] { return !(cards = itemsNamed(firstShelf, QStringLiteral("gallery-card"))).isEmpty(); }));
    const QPointer<QQuickItem> firstCard(cards.first());
    const QPointer<QQuickItem> allChip(shownItem(QStringLiteral("chip-all")));
    ASSERT_TRUE(allChip);
    GalleryRowsModel* rows = home()->views().gallery().rowsObject();
    // Listens from before the first organization. A reset would make the views drop their items,
    // where row changes let them keep those that stay.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);

    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    runTask(services().controller->organizer().setEnabled(true));
    ASSERT_TRUE(spinUntil(
        [&] { return !shelves().isEmpty() && label(shelves().first()) == en.organizerGenreSports(); },
        std::chrono::seconds(30)))
        << label(shelves().first()).toStdString();
    // The label has changed from the provider's group to the genre, yet it must be the same item
    // that shows it.
    EXPECT_EQ(shelves().first(), firstShelf.data()) << "the first shelf's item was made again";
    // Checks that the card still exists; what it shows may be another channel by now.
    EXPECT_TRUE(firstCard) << "the first shelf's first card was made again";
    EXPECT_EQ(shownItem(QStringLiteral("chip-all")), allChip.data()) << "the chip row was made again";
    EXPECT_EQ(shownItem(QStringLiteral("gallery-list")), list);
    runTask(services().controller->organizer().setDimension(ChannelDimension::country));
    ASSERT_TRUE(spinUntil([&] { return label(shelves().first()) == QStringLiteral("United States"); },
                          std::chrono::seconds(30)))
        << label(shelves().first()).toStdString();
    // The same checks after the second regrouping, as an update from one organization to another
    // may go a different way than the first.
    EXPECT_EQ(shelves().first(), firstShelf.data());
    EXPECT_TRUE(firstCard);
    EXPECT_EQ(resets.size(), 0);
    // Stopped before the warnings are read, so those given while the views are taken down count as
    // well.
    stop();
    EXPECT_TRUE(views.warnings().isEmpty()) << views.warnings().join(u'\n').toStdString();
}

// With the organization on disk, the list is first shown organized: the home is not built from
// the provider's groups and then again from the organizer's.
TEST_F(OrganizerInProgramTest, AfterARestartTheListIsShownOrganizedFromTheStart)
{
    storeOrganizerSource();
    ASSERT_TRUE(start());
    // Both conditions are needed: the organization finished, and its file on disk for the next
    // start to read.
    ASSERT_TRUE(spinUntil([&] { return organizerSettled() && QFileInfo::exists(profileFile()); },
                          std::chrono::seconds(30)));
    stop();

    // What the home is given when the loaded list is first announced.
    std::optional<qsizetype> firstShownLive;
    // Runs in place of the plain init(). Connecting before the controller starts is what makes
    // sure that the first announcement is heard.
    options.initController = [&firstShownLive](AppController& controller) {
        QObject::connect(&controller, &AppController::phaseChanged, &controller, [&firstShownLive, &controller] {
            // Keeps the first answer and ignores later ones; a correct list that arrives after a
            // wrong one must not hide the wrong one.
            if (firstShownLive || controller.phase() != PlaylistPhase::loaded) return;
            const PlaylistPtr shown = controller.displayPlaylist(lookupAppLocalizations(currentLocale()));
            // If there is no playlist to show, -1 is stored, so the wait below still ends and the
            // comparison with 12 fails.
            firstShownLive = shown ? shown->catalog().live.size() : -1;
        });
        // The hook has taken over the start, so it has to call init() itself and hand its result
        // on.
        return controller.init();
    };
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return firstShownLive.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(*firstShownLive, 12) << "the provider's 14 rows, not the organized 12";
    // The list came from the file, so no organization should be in the making at this point.
    EXPECT_FALSE(services().controller->organizer().busy());
}

TEST_F(OrganizerInProgramTest, ARightClickOnARowRenamesAndHidesItsChannelAndTheMenuRegroups)
{
    storeOrganizerSource();
    seed(QStringLiteral("home_view"), QStringLiteral("classic"));
    ASSERT_TRUE(start());
    window()->resize(1280, 800);
    const AppLocalizations& en = lookupAppLocalizations(AppLocale::fromTag(u"en"));
    ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(en.organizerGenreNews()); }, std::chrono::seconds(30)));
    // The News label can show while the organizer still works on the selected source's list; an
    // edit needs the finished organization.
    ASSERT_TRUE(spinUntil([&] { return organizerSettled(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(showView(en.organizerGenreNews()));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (row = rowNamed(QStringLiteral("CNN International"))) != nullptr; }));

    clickItem(row, Qt::RightButton);
    ASSERT_TRUE(dialogOpen(QStringLiteral("organize-channel-dialog")));
    clickIn(QStringLiteral("organize-action-rename"));
    ASSERT_TRUE(dialogOpen(QStringLiteral("organize-text-dialog")));
    // Sets the text through the property, which replaces the old name at once without typing or
    // selecting.
    shownItem(QStringLiteral("organize-text-field"))->setProperty("text", QStringLiteral("CNN Mundo"));
    clickIn(QStringLiteral("organize-text-save"));
    EXPECT_TRUE(spinUntil([&] { return rowNamed(QStringLiteral("CNN Mundo")) != nullptr; }, std::chrono::seconds(30)));

    // The row is looked up again under its new name, since the list may have made another one for
    // the renamed channel.
    clickItem(rowNamed(QStringLiteral("CNN Mundo")), Qt::RightButton);
    ASSERT_TRUE(dialogOpen(QStringLiteral("organize-channel-dialog")));
    clickIn(QStringLiteral("organize-action-hide"));
    // Gone under the new name, so hiding applies to the same channel that was renamed.
    EXPECT_TRUE(spinUntil([&] { return rowNamed(QStringLiteral("CNN Mundo")) == nullptr; }, std::chrono::seconds(30)));

    // The group menu: Country.
    clickIn(QStringLiteral("organizer-group-menu"));
    clickIn(QStringLiteral("organizer-group-country"));
    EXPECT_TRUE(spinUntil([&] { return viewLabels().contains(QStringLiteral("United States")); },
                          std::chrono::seconds(30)))
        << viewLabels().join(", ").toStdString();
    // The choice is stored as well as shown, so that it can hold for the next start.
    EXPECT_EQ(storedSetting(QStringLiteral("organizer_dimension")), QStringLiteral("country"));
}

// The classic and gallery views organized, the group menu open, at 1280x800 and 700 wide, in
// English and Arabic.
TEST_F(OrganizerInProgramTest, Screenshots)
{
    const QString out = qEnvironmentVariable(organizerShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << organizerShotsVariable << " to an output folder";
    // The first run only starts the second and returns; the pictures are taken by the run that
    // finds the variable set.
    if (!qEnvironmentVariableIsSet(organizerShotsChild)) {
        rerunTestUnderXvfb(organizerShotsChild, QStringLiteral("OrganizerInProgramTest.Screenshots"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    storeOrganizerSource();
    // The view is read at start, so each view gets a run of the program of its own.
    for (const QString& view : {QStringLiteral("classic"), QStringLiteral("enhanced")}) {
        seed(QStringLiteral("home_view"), view);
        ASSERT_TRUE(start());
        // Lets the window become as narrow as 700, whatever its usual minimum is.
        window()->setMinimumSize(QSize(600, 500));
        for (const QString& suffix : {QString(), QStringLiteral("-arabic")}) {
            if (!suffix.isEmpty()) runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
            const AppLocalizations& texts = lookupAppLocalizations(currentLocale());
            // The translated Sports label shows that both the organization and the language have
            // arrived before a picture is taken.
            ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(texts.organizerGenreSports()); },
                                  std::chrono::seconds(30)));
            for (const int width : {1280, 700}) {
                window()->resize(width, 800);
                spinUntil([&] { return window()->width() == width; });
                spinUntil([] { return false; }, std::chrono::milliseconds(400));
                saveWindowScreenshot(window(), out,
                                     QStringLiteral("organizer-%1-%2%3")
                                         .arg(view, width == 1280 ? QStringLiteral("wide") : QStringLiteral("narrow"),
                                              suffix));
            }
            // Back to the wide layout, the one in which the group menu is looked for.
            window()->resize(1280, 800);
            spinUntil([&] { return window()->width() == 1280; });
            // A view that does not show the menu at this width gets no picture of it, and the test
            // goes on.
            if (QQuickItem* menu = shownItem(QStringLiteral("organizer-group-menu"))) {
                const QPointF centre = menu->mapToScene(QPointF(menu->width() / 2, menu->height() / 2));
                QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
                spinUntil([] { return false; }, std::chrono::milliseconds(400));
                saveWindowScreenshot(window(), out, QStringLiteral("organizer-%1-group-menu%2").arg(view, suffix));
                QTest::keyClick(window(), Qt::Key_Escape);
            }
            // The dialogs are reached by a right click on a channel row, and the rows are looked
            // for in the classic view.
            if (view == QStringLiteral("classic")) shootOrganizeDialogs(out, suffix);
        }
        // Undoes the Arabic setting while the program still runs; left in place, the next view's
        // first round would not be in English.
        runTask(services().preferences->setAppLocale(std::nullopt));
        stop();
        forgetRememberedAppLocale();
    }
}

// Both home views before and after an organization that comes once they show (the organizer
// switched on): wide, narrow, in Arabic, and with --television at 1280×720, for a person to look
// at, when VEXILO_ORGANIZER_SHOTS names an output folder.
TEST_F(OrganizerInProgramTest, ScreenshotsOfALaterOrganization)
{
    const QString out = qEnvironmentVariable(organizerShotsVariable);
    if (out.isEmpty()) GTEST_SKIP() << "set " << organizerShotsVariable << " to an output folder";
    if (!qEnvironmentVariableIsSet(organizerShotsChild)) {
        rerunTestUnderXvfb(organizerShotsChild,
                           QStringLiteral("OrganizerInProgramTest.ScreenshotsOfALaterOrganization"), true);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(out));
    storeOrganizerSource();
    // One run of the program: the view, whether it starts in television mode, and whether it is
    // switched to Arabic.
    struct Shot {
        const char* view;
        bool television;
        bool arabic;
    };
    for (const Shot& shot :
         {Shot{"classic", false, false}, Shot{"classic", false, true}, Shot{"classic", true, false},
          Shot{"enhanced", false, false}, Shot{"enhanced", false, true}, Shot{"enhanced", true, false}}) {
        const QString view = QString::fromLatin1(shot.view);
        // The classic view in television mode, for example, gives "later-organization-classic-tv",
        // with "-before" added for the picture of the provider's groups.
        const QString name = QStringLiteral("later-organization-%1%2%3")
                                 .arg(view, shot.television ? QStringLiteral("-tv") : QString(),
                                      shot.arabic ? QStringLiteral("-arabic") : QString());
        // Seeded again for each run, because the run before switched the organizer on.
        seed(QStringLiteral("organizer_enabled"), QStringLiteral("off"));
        seed(QStringLiteral("home_view"), view);
        // An option of the start, so it has to be set before start() and not changed on a running
        // program.
        options.television = shot.television;
        ASSERT_TRUE(start());
        window()->setMinimumSize(QSize(600, 500));
        const QSize size = shot.television ? QSize(1280, 720) : QSize(1280, 800);
        window()->resize(size);
        spinUntil([&] { return window()->size() == size; });
        if (shot.arabic) runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
        // The provider's group has to be there, or the "before" picture could show a home that is
        // still loading.
        ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(QStringLiteral("Documentales")); }));
        spinUntil([] { return false; }, std::chrono::milliseconds(400));
        saveWindowScreenshot(window(), out, name + QStringLiteral("-before"));

        runTask(services().controller->organizer().setEnabled(true));
        // Looked up after the language switch, so the wait compares with labels in the language on
        // screen.
        const AppLocalizations& texts = lookupAppLocalizations(currentLocale());
        ASSERT_TRUE(spinUntil([&] { return viewLabels().contains(texts.organizerGenreSports()); },
                              std::chrono::seconds(30)));
        spinUntil([] { return false; }, std::chrono::milliseconds(400));
        saveWindowScreenshot(window(), out, name);
        // The narrow picture is taken for the English desktop runs, two of the six.
        if (!shot.television && !shot.arabic) {
            window()->resize(700, 800);
            spinUntil([&] { return window()->width() == 700; });
            spinUntil([] { return false; }, std::chrono::milliseconds(400));
            saveWindowScreenshot(window(), out, name + QStringLiteral("-narrow"));
        }
        // Cleared while the services still exist, since stop() takes them down.
        if (shot.arabic) runTask(services().preferences->setAppLocale(std::nullopt));
        stop();
        forgetRememberedAppLocale();
    }
    options.television = false;
}
