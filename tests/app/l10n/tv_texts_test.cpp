/*
 * Checks that a playlist name lands unchanged in the TV list messages.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(TvTextsTest, PlaylistNamesGoInUnchanged)
{
    // Holds the same quotation marks the sentences add, plus "{1}", which must not be read as a
    // placeholder.
    const QString name = utf8("My “best” \"list\" «x» {1}");
    EXPECT_EQ(table("en").tvListsAdded(name), utf8("Added “My “best” \"list\" «x» {1}”."));
    EXPECT_EQ(table("fr").tvListsDeleted(name), utf8("« My “best” \"list\" «x» {1} » a été supprimée."));
    EXPECT_EQ(table("en").tvListsAdded({}), utf8("Added “”."));
    EXPECT_EQ(
        table("en").tvAddressBody(),
        "A TV can't open web pages. Scan the code with your phone or type this address on another device:");
}
