// A player view's own host over the home's or the route's: the up-next of the shown entry is
// asked once per URL, and the favourite star follows the entry and its toggle, each announced.
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/player/channel_ref.h"
#include "app/screens/home/player_view_host.h"

namespace {

// Each call makes a new Channel, so two calls with one URL give two distinct objects; the test of
// a rebuilt index depends on that.
ChannelPtr playerViewHostChannel(const QString& url, const QString& name = QStringLiteral("Película"))
{
    ChannelFields fields;
    fields.name = name;
    fields.url = url;
    return Channel::create(fields);
}

// The host takes its entry as a QVariant around a ChannelRef; a plain QVariant() stands for no
// entry.
QVariant playerViewHostRef(const ChannelPtr& entry)
{
    return QVariant::fromValue(ChannelRef(entry));
}

// The route's callbacks: an up-next for every entry, a star for all but the live ones.
struct PlayerViewHostCallbacks {
    // URLs in the order they were asked, repeats included, so comparing with a list of one also
    // proves there was no second call.
    QStringList asked;
    // Holds entry URLs; both star lambdas work on this set, so a toggle is seen by the next read.
    QSet<QString> favorites;

    // The lambdas capture this object, so it has to outlive the hosts that call them. Both tests
    // declare it first, which makes it the last to be destroyed.
    PlayerFullscreenRequest request()
    {
        PlayerFullscreenRequest request;
        request.upNextFor = [this](const ChannelPtr& entry) -> std::optional<UpNext> {
            asked.append(entry->url());
            UpNext upNext;
            upNext.next = playerViewHostChannel(entry->url() + QStringLiteral("#next"), QStringLiteral("Siguiente"));
            upNext.title = QStringLiteral("Siguiente");
            return upNext;
        };
        request.favoriteFor = [this](const ChannelPtr& entry) -> std::optional<FavoriteToggle> {
            // No value means the entry has no star at all, which is different from a star that is
            // off.
            if (entry->url().contains(QStringLiteral("/live/"))) return std::nullopt;
            const QString key = entry->url();
            // The key is copied into both lambdas, so a toggle still acts on its own entry after
            // another one is shown.
            return FavoriteToggle{key, [this, key] { return favorites.contains(key); },
                                  [this, key] {
                                      // remove() returns false when the key was absent, so this
                                      // one line switches both ways.
                                      if (!favorites.remove(key)) favorites.insert(key);
                                  },
                                  QStringLiteral("Añadir"), QStringLiteral("Quitar")};
        };
        return request;
    }
};

} // namespace

TEST(PlayerViewHost, TheShownEntrysUpNextAndStarChangeAndNotify)
{
    PlayerViewHostCallbacks callbacks;
    PlayerViewHost route(callbacks.request());
    PlayerViewHost shown;
    // The shown host has no callbacks of its own and reaches the route's through its source. The
    // spies come after this call, so their counts start from the entry change.
    shown.setSource(&route);
    QSignalSpy upNextSpy(&shown, &PlayerViewHost::upNextChanged);
    QSignalSpy favoriteSpy(&shown, &PlayerViewHost::favoriteChanged);
    QSignalSpy entrySpy(&shown, &PlayerViewHost::entryChanged);

    EXPECT_FALSE(shown.upNext().isValid()) << "no entry, no up-next";
    EXPECT_FALSE(shown.hasFavorite());

    const QString movie = QStringLiteral("http://panel.test/movie/u/p/1.mkv");
    shown.setEntry(playerViewHostRef(playerViewHostChannel(movie)));
    EXPECT_EQ(entrySpy.count(), 1);
    // A lower bound for these two signals, since repeated notices do no harm here; entryChanged
    // has to come exactly once.
    EXPECT_GE(upNextSpy.count(), 1);
    EXPECT_GE(favoriteSpy.count(), 1);
    EXPECT_TRUE(callbacks.asked.isEmpty()) << "asked when first read, not before";
    const QVariantMap upNext = shown.upNext().toMap();
    EXPECT_EQ(upNext.value(QStringLiteral("title")).toString(), QStringLiteral("Siguiente"));
    // This second read has to be answered from the kept result, or the movie would appear twice in
    // asked.
    shown.upNext();
    EXPECT_EQ(callbacks.asked, QStringList{movie}) << "once per URL";
    EXPECT_TRUE(shown.hasFavorite());
    EXPECT_FALSE(shown.favorite());
    EXPECT_EQ(shown.favoriteAddLabel(), QStringLiteral("Añadir"));
    EXPECT_EQ(shown.favoriteRemoveLabel(), QStringLiteral("Quitar"));

    // The star's toggle is announced and read back.
    favoriteSpy.clear();
    shown.toggleShownFavorite();
    EXPECT_GE(favoriteSpy.count(), 1);
    EXPECT_TRUE(shown.favorite());
    EXPECT_TRUE(callbacks.favorites.contains(movie));

    // Another entry of the same URL (a rebuilt index) keeps its up-next; the route's rebuild too.
    upNextSpy.clear();
    // A different object and name but the same URL: what is kept goes by URL, so there is no
    // signal and no new question.
    shown.setEntry(playerViewHostRef(playerViewHostChannel(movie, QStringLiteral("Película (2)"))));
    shown.upNext();
    EXPECT_EQ(upNextSpy.count(), 0);
    EXPECT_EQ(callbacks.asked, QStringList{movie});

    // A live entry: another up-next, no star.
    const QString live = QStringLiteral("http://panel.test/live/u/p/7.ts");
    favoriteSpy.clear();
    shown.setEntry(playerViewHostRef(playerViewHostChannel(live, QStringLiteral("Canal"))));
    // Exactly one here, because the URL really changed; the route is asked again at the read
    // below.
    EXPECT_EQ(upNextSpy.count(), 1);
    EXPECT_GE(favoriteSpy.count(), 1);
    EXPECT_FALSE(shown.hasFavorite());
    EXPECT_FALSE(shown.favorite());
    EXPECT_EQ(shown.upNext().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Siguiente"));
    EXPECT_EQ(callbacks.asked, (QStringList{movie, live}));

    // No entry: nothing shown, nothing asked.
    shown.setEntry(QVariant());
    EXPECT_FALSE(shown.upNext().isValid());
    EXPECT_FALSE(shown.hasFavorite());
    // Still the movie and the live entry: reading without an entry must not reach the callback.
    EXPECT_EQ(callbacks.asked.size(), 2);
}

TEST(PlayerViewHost, AViewsHostWithoutSourceOffersNothingAndFollowsANewSource)
{
    PlayerViewHostCallbacks callbacks;
    PlayerViewHost shown;
    const QString movie = QStringLiteral("http://panel.test/movie/u/p/2.mkv");
    // The entry comes before the source here, so the host has to keep it and use it once a source
    // arrives.
    shown.setEntry(playerViewHostRef(playerViewHostChannel(movie)));
    EXPECT_FALSE(shown.upNext().isValid());
    EXPECT_FALSE(shown.hasFavorite());

    PlayerViewHost route(callbacks.request());
    QSignalSpy favoriteSpy(&shown, &PlayerViewHost::favoriteChanged);
    // The entry does not change, so this call itself has to announce the star. As route is
    // declared after shown, it is also destroyed first, and shown outlives its source.
    shown.setSource(&route);
    EXPECT_GE(favoriteSpy.count(), 1);
    EXPECT_TRUE(shown.hasFavorite());
    EXPECT_TRUE(shown.upNext().isValid());
    EXPECT_EQ(callbacks.asked, QStringList{movie});
}
