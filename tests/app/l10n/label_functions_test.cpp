/*
 * Runs the label functions from QML, as a screen would call them, and compares each result with
 * the C++ text table of the same language. One QML object is created once with properties bound to
 * Labels calls; the loop then changes the locale under that living object and reads the properties
 * again. A binding that fails to follow the change therefore shows up as text in the wrong
 * language.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/playback_labels.h"

namespace {

// The preferred languages and the remembered locale outlive a single test, so both are set before
// it and reset after it. Otherwise the machine's settings or an earlier test could decide the
// language.
class LabelFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setPreferredLanguagesSource([] { return QStringList{"en-US"}; });
        forgetRememberedAppLocale();
    }
    void TearDown() override
    {
        setPreferredLanguagesSource(nullptr);
        forgetRememberedAppLocale();
    }
};

} // namespace

TEST_F(LabelFunctionsTest, ScreensReachEveryLabelInTheirLanguage)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppL10nContext context(engine);
    QQmlComponent component(&engine);
    // The QML does not declare l10n itself, so the name has to be resolvable before create()
    // evaluates the bindings. That is why AppL10nContext is set up on the engine first.
    component.setData("import QtQml\nimport Vexilo\n"
                      "QtObject {\n"
                      "    property string autonym: Labels.languageAutonym('pt-BR')\n"
                      "    property string otherAutonym: Labels.languageAutonym('sv')\n"
                      "    property string fit: Labels.videoFitLabel(l10n, 'zoom')\n"
                      "    property string fitByIndex: Labels.videoFitDescription(l10n, 2)\n"
                      "    property string episode: Labels.episodeLabel(l10n, 2, 7)\n"
                      "    property string episodeAlone: Labels.episodeLabel(l10n, null, 7)\n"
                      "    property string series: Labels.upNextDetail(l10n, {isSeries: true, seasonCount: 3, episodeCount: 30})\n"
                      "    property string noGroup: Labels.upNextDetail(l10n, {isSeries: false})\n"
                      "    property string bytes: Labels.formatBytes(1536)\n"
                      "}\n",
                      QUrl());
    const std::unique_ptr<QObject> screen(component.create());
    // Stops the test on a QML error, because the lines below dereference the object.
    ASSERT_TRUE(screen) << component.errorString().toStdString();

    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        // The object is not created again here: the bindings that use l10n must re-evaluate by
        // themselves.
        context.setFixedLocale(AppLocale::fromTag(QString::fromLatin1(language)));
        const AppLocalizations& l10n = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(language)));
        const auto text = [&](const char* name) { return screen->property(name).toString(); };
        EXPECT_EQ(text("autonym"), "Português");
        // A language without an autonym gives its tag back.
        EXPECT_EQ(text("otherAutonym"), "sv");
        EXPECT_EQ(text("fit"), l10n.videoFitZoom());
        // Index 2 counts from zero: original, wide, standard.
        EXPECT_EQ(text("fitByIndex"), l10n.videoFitStandardHint());
        EXPECT_EQ(text("episode"), l10n.commonSeasonEpisode(2, 7));
        EXPECT_EQ(text("episodeAlone"), l10n.commonEpisode(7));
        EXPECT_EQ(text("series"), l10n.upNextSeriesSeasonsEpisodes(3, 30));
        // Neither a series nor a group leaves nothing to show, and the string property then reads
        // as empty.
        EXPECT_EQ(text("noGroup"), "");
        // 1536 / 1024 = 1.5; the decimal point stays in German too.
        EXPECT_EQ(text("bytes"), "1.5 KB");
    }
    EXPECT_NE(lookupAppLocalizations(AppLocale::fromTag(u"de")).videoFitStandardHint(),
              lookupAppLocalizations(AppLocale::fromTag(u"en")).videoFitStandardHint())
        << "the two languages must tell a stale binding apart";
}
