/*
 * Checks the app's translated texts at two levels. The first tests read the language tables
 * directly and compare whole sentences, inserted values and French spacing. The rest run a small
 * QML object against AppL10nContext and check that its bindings follow a language change, whether
 * it comes from a fixed choice or from the system. The system's language list is replaced by a
 * static one, so results don't depend on the machine.
 */
#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

#include <memory>

#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(AppCatalogueTest, TellingRowsOfEveryLanguage)
{
    // The language tag is plain ASCII and read as Latin-1; the texts hold other scripts and have
    // to be read as UTF-8.
    struct Row {
        const char* language;
        const char* urlInvalid;
        const char* syncFailed;
        const char* skipIn;
        const char* updateTitle;
        const char* updateAction;
        const char* versions;
    };
    // The comparison is exact down to the kind of apostrophe: the Italian row has a straight one
    // in its first text and a curved one in its second. Editing a translation means editing its
    // row here too.
    const Row rows[] = {
        {"ar", "العنوان غير صالح", "تعذّر تحديث قائمتك. يتم عرض آخر نسخة (W).", "تخطي بعد 5 ث",
         "يجب تحديث Vexilon", "حدّث الآن", "المثبّت 1.4.0 · الأدنى 1.5.2"},
        {"de", "Die Adresse ist ungültig",
         "Wir konnten deine Liste nicht aktualisieren. Es wird die letzte Kopie angezeigt (W).",
         "Überspringen in 5 s", "Vexilon muss aktualisiert werden", "Jetzt aktualisieren",
         "Installiert 1.4.0 · Minimum 1.5.2"},
        {"en", "The address isn’t valid", "We couldn’t update your playlist. Showing the last copy (W).",
         "Skip in 5 s", "Vexilon needs an update", "Update now", "Installed 1.4.0 · minimum 1.5.2"},
        {"es", "La dirección no es válida", "No pudimos actualizar tu lista. Mostrando la última copia (W).",
         "Omitir en 5 s", "Hay que actualizar Vexilon", "Actualizar ahora", "Instalada 1.4.0 · mínima 1.5.2"},
        {"fr", "L’adresse n’est pas valide",
         "Nous n’avons pas pu mettre à jour votre liste. Affichage de la dernière copie (W).",
         "Passer dans 5 s", "Vexilon doit être mis à jour", "Mettre à jour",
         "Installée 1.4.0 · minimale 1.5.2"},
        {"it", "L'indirizzo non è valido",
         "Non siamo riusciti ad aggiornare la tua lista. Mostriamo l’ultima copia (W).", "Salta tra 5 s",
         "Vexilon va aggiornata", "Aggiorna ora", "Installata 1.4.0 · minima 1.5.2"},
        {"nl", "Het adres is ongeldig",
         "We konden je lijst niet bijwerken. De laatste kopie wordt getoond (W).", "Overslaan over 5 s",
         "Vexilon moet worden bijgewerkt", "Nu bijwerken", "Geïnstalleerd 1.4.0 · minimaal 1.5.2"},
        {"pl", "Adres jest nieprawidłowy",
         "Nie udało się zaktualizować Twojej listy. Pokazujemy ostatnią kopię (W).", "Pomiń za 5 s",
         "Trzeba zaktualizować Vexilon", "Zaktualizuj teraz", "Zainstalowana 1.4.0 · minimalna 1.5.2"},
        {"pt", "O endereço não é válido",
         "Não foi possível atualizar a sua lista. A mostrar a última cópia (W).", "Pular em 5 s",
         "É preciso atualizar o Vexilon", "Atualizar agora", "Instalada 1.4.0 · mínima 1.5.2"},
        {"ru", "Недопустимый адрес", "Не удалось обновить ваш плейлист. Показана последняя копия (W).",
         "Пропустить через 5 с", "Vexilon нужно обновить", "Обновить сейчас",
         "Установлена 1.4.0 · минимальная 1.5.2"},
        {"tr", "Adres geçerli değil", "Listenizi güncelleyemedik. Son kopya gösteriliyor (W).",
         "5 sn sonra geç", "Vexilon'nin güncellenmesi gerekiyor", "Şimdi güncelle",
         "Yüklü 1.4.0 · en düşük 1.5.2"},
    };
    for (const Row& row : rows) {
        const AppLocalizations& l10n = table(row.language);
        EXPECT_EQ(l10n.localeName(), QString::fromLatin1(row.language));
        EXPECT_EQ(l10n.errorUrlInvalid(), QString::fromUtf8(row.urlInvalid)) << row.language;
        // "W" marks where the argument lands, so a translation that drops or misplaces the value
        // fails.
        EXPECT_EQ(l10n.listSyncFailed("W"), QString::fromUtf8(row.syncFailed)) << row.language;
        EXPECT_EQ(l10n.adSkipIn(5), QString::fromUtf8(row.skipIn)) << row.language;
        EXPECT_EQ(l10n.forcedUpdateTitle(), QString::fromUtf8(row.updateTitle)) << row.language;
        EXPECT_EQ(l10n.forcedUpdateAction(), QString::fromUtf8(row.updateAction)) << row.language;
        EXPECT_EQ(l10n.forcedUpdateVersions("1.4.0", "1.5.2"), QString::fromUtf8(row.versions))
            << row.language;
        // The ending has to be the single ellipsis character, not three full stops.
        EXPECT_TRUE(l10n.forcedUpdateWorking().endsWith(u'…')) << row.language;
    }
}

// Values go in as they are: no plural forms for 1 and no digit grouping, so 1000 doesn't become
// 1,000 in English or 1.000 in German.
TEST(AppCatalogueTest, NumbersAndTextsGoInUnchanged)
{
    const AppLocalizations& en = table("en");
    EXPECT_EQ(en.adSkipIn(1), "Skip in 1 s");
    EXPECT_EQ(en.adSkipIn(10), "Skip in 10 s");
    EXPECT_EQ(en.adSkipIn(1000), "Skip in 1000 s");
    // Turkish puts the number first, so the place of the value belongs to each translation.
    EXPECT_EQ(table("tr").adSkipIn(1), "1 sn sonra geç");
    EXPECT_EQ(table("de").adSkipIn(1000), "Überspringen in 1000 s");
    EXPECT_EQ(en.forcedUpdateVersions("1.4.0-pre", "1.5.2"), "Installed 1.4.0-pre · minimum 1.5.2");
    // The sync notice: the failure's text follows after one blank.
    EXPECT_EQ(
        en.listSyncFailed("yesterday at 10:04") + u' ' + en.errorLoadTimeout(),
        "We couldn’t update your playlist. Showing the last copy (yesterday at 10:04). Your provider isn’t "
        "responding. It may be down or overloaded: try again later.");
    // Empty text is not treated specially; the brackets stay around nothing.
    EXPECT_EQ(en.listSyncFailed({}), "We couldn’t update your playlist. Showing the last copy ().");
}

TEST(AppCatalogueTest, FrenchPutsNoBreakSpacesBeforeHighPunctuation)
{
    const AppLocalizations& fr = table("fr");
    EXPECT_TRUE(fr.liteSuggestTitle().endsWith(u"\u00A0?"));
    EXPECT_TRUE(fr.errorLoadTimeout().contains(u"\u00A0: "));
    // The reverse check: an ordinary space before one of these marks would let a line break
    // separate the mark from its word.
    for (const QString& text : {fr.errorLoadTimeout(), fr.errorLoadNetwork(), fr.liteSuggestTitle()})
        EXPECT_FALSE(text.contains(u" :") || text.contains(u" ;") || text.contains(u" ?"))
            << text.toStdString();
}

// Replaces the system's language list for each test and undoes changes that reach the whole
// application, so that tests don't depend on their order.
class AppL10nContextTest : public ::testing::Test {
protected:
    // Static so that the source function can read it without capturing the fixture. It outlives a
    // single test, which is why SetUp fills it anew.
    static inline QStringList systemLanguages;

    void SetUp() override
    {
        systemLanguages = {"de-AT", "en-US"};
        setPreferredLanguagesSource([] { return systemLanguages; });
        forgetRememberedAppLocale();
    }
    void TearDown() override
    {
        setPreferredLanguagesSource(nullptr);
        forgetRememberedAppLocale();
        // The layout direction belongs to the application, and the Arabic test turns it round; a
        // test that stops halfway would otherwise leave it mirrored for the next.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Builds a QML object with three kinds of binding: a plain text, a call with an argument and a
    // flag. The engine needs its AppL10nContext first, since the bindings look up l10n as the
    // object is created. On a QML error it reports the message and returns null, so callers assert
    // the result.
    std::unique_ptr<QObject> createScreen(QQmlEngine& engine)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "    property string plain: l10n.adSkip\n"
                          "    property string withValue: l10n.adSkipIn(5)\n"
                          "    property bool mirrored: l10n.rightToLeft\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> screen(component.create());
        EXPECT_TRUE(screen) << component.errorString().toStdString();
        return screen;
    }
};

TEST_F(AppL10nContextTest, ALanguageChangeReevaluatesEveryBinding)
{
    // Order matters here: locals are destroyed in reverse, so the screen goes before the context
    // it reads, and the engine goes last.
    QQmlEngine engine;
    AppL10nContext context(engine);
    const std::unique_ptr<QObject> screen = createScreen(engine);
    ASSERT_TRUE(screen);
    // The system list starts with de-AT, for which the plain German table is used.
    EXPECT_EQ(screen->property("plain").toString(), "Überspringen");
    EXPECT_EQ(screen->property("withValue").toString(), "Überspringen in 5 s");
    EXPECT_EQ(currentLocale().toTag(), "de");

    int changes = 0;
    QObject::connect(&context, &AppL10nContext::localeChanged, [&changes] { ++changes; });
    context.setFixedLocale(AppLocale::fromTag(u"ar"));
    EXPECT_EQ(screen->property("plain").toString(), "تخطي");
    // A method call has no change signal of its own, so this text is right only if the switch
    // makes QML run the whole binding again.
    EXPECT_EQ(screen->property("withValue").toString(), "تخطي بعد 5 ث");
    EXPECT_TRUE(screen->property("mirrored").toBool());
    // One switch also reaches state outside QML's bindings: the application's layout direction,
    // the current table for C++ code and the engine's UI language.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(currentL10n().localeName(), "ar");
    EXPECT_EQ(engine.uiLanguage(), "ar");

    // Back to the system's language without a restart.
    context.setFixedLocale(std::nullopt);
    EXPECT_EQ(screen->property("withValue").toString(), "Überspringen in 5 s");
    EXPECT_FALSE(screen->property("mirrored").toBool());
    EXPECT_EQ(currentL10n().localeName(), "de");
    EXPECT_EQ(changes, 2);

    // The same language again changes nothing.
    context.setFixedLocale(AppLocale::fromTag(u"de"));
    // The fixed choice is German and the system already gave German, so the count stays at 2: one
    // for Arabic, one for the way back.
    EXPECT_EQ(changes, 2);
}

TEST_F(AppL10nContextTest, FollowsTheSystemLanguagesUnlessOneIsChosen)
{
    QQmlEngine engine;
    AppL10nContext context(engine);
    const std::unique_ptr<QObject> screen = createScreen(engine);
    ASSERT_TRUE(screen);

    systemLanguages = {"pt-BR"};
    // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack
    // and be sent twice, and the texts can be checked straight after.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(screen->property("plain").toString(), "Pular");
    EXPECT_EQ(context.locale().toTag(), "pt");

    // A chosen language stays while the system's languages change.
    context.setFixedLocale(AppLocale::fromTag(u"nl"));
    // The list and the event both change again, but the fixed Dutch must win over French.
    systemLanguages = {"fr-FR"};
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(screen->property("plain").toString(), "Overslaan");
    EXPECT_EQ(currentLocale().toTag(), "nl");
}
