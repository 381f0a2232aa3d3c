#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(TvTextsTest, TellingRowsOfEveryLanguage)
{
    struct Row {
        const char* language;
        const char* added;
        const char* updated;
        const char* deleted;
        const char* waiting;
        const char* expired;
    };
    const Row rows[] = {
        {"ar", "تمت إضافة «P».", "تم تحديث «P».", "تم حذف «P».", "في انتظار هاتفك…", "انتهت صلاحية الرمز."},
        {"de", "„P“ wurde hinzugefügt.", "„P“ wurde aktualisiert.", "„P“ wurde gelöscht.",
         "Warte auf dein Handy…", "Der Code ist abgelaufen."},
        {"en", "Added “P”.", "Updated “P”.", "Deleted “P”.", "Waiting for your phone…",
         "The code has expired."},
        {"es", "Se añadió «P».", "Se actualizó «P».", "Se eliminó «P».", "Esperando a tu teléfono…",
         "El código caducó."},
        {"fr", "« P » a été ajoutée.", "« P » a été mise à jour.", "« P » a été supprimée.",
         "En attente de votre téléphone…", "Le code a expiré."},
        {"it", "«P» aggiunta.", "«P» aggiornata.", "«P» eliminata.", "In attesa del telefono…",
         "Il codice è scaduto."},
        {"nl", "‘P’ is toegevoegd.", "‘P’ is bijgewerkt.", "‘P’ is verwijderd.", "Wachten op je telefoon…",
         "De code is verlopen."},
        {"pl", "Dodano „P”.", "Zaktualizowano „P”.", "Usunięto „P”.", "Czekam na telefon…", "Kod wygasł."},
        {"pt", "«P» foi adicionada.", "«P» foi atualizada.", "«P» foi excluída.", "Aguardando o seu celular…",
         "O código expirou."},
        {"ru", "«P» добавлен.", "«P» обновлён.", "«P» удалён.", "Ожидание телефона…",
         "Срок действия кода истёк."},
        {"tr", "“P” eklendi.", "“P” güncellendi.", "“P” silindi.", "Telefonunuz bekleniyor…",
         "Kodun süresi doldu."},
    };
    for (const Row& row : rows) {
        const AppLocalizations& l10n = table(row.language);
        EXPECT_EQ(l10n.tvListsAdded("P"), utf8(row.added)) << row.language;
        EXPECT_EQ(l10n.tvListsUpdated("P"), utf8(row.updated)) << row.language;
        EXPECT_EQ(l10n.tvListsDeleted("P"), utf8(row.deleted)) << row.language;
        EXPECT_EQ(l10n.tvListsWaiting(), utf8(row.waiting)) << row.language;
        EXPECT_EQ(l10n.tvListsExpired(), utf8(row.expired)) << row.language;
    }
}

TEST(TvTextsTest, PlaylistNamesGoInUnchanged)
{
    const QString name = utf8("My “best” \"list\" «x» {1}");
    EXPECT_EQ(table("en").tvListsAdded(name), utf8("Added “My “best” \"list\" «x» {1}”."));
    EXPECT_EQ(table("fr").tvListsDeleted(name), utf8("« My “best” \"list\" «x» {1} » a été supprimée."));
    EXPECT_EQ(table("en").tvListsAdded({}), utf8("Added “”."));
    EXPECT_EQ(
        table("en").tvAddressBody(),
        "A TV can't open web pages. Scan the code with your phone or type this address on another device:");
}
