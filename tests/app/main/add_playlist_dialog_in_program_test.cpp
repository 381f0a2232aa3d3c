// The add-playlist dialog as the home opens it in the running program: its title and Cancel, a
// fresh form at each opening, one failure shown at a time, and a save that fails after a good
// download saying so.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "full_data_folder_fixture.h"
#include "main_window_fixture.h"

namespace {

class AddPlaylistDialogInProgram : public MainWindowWithListTest {
protected:
    QObject* dialog() const { return find<QObject>(QStringLiteral("add-source-dialog")); }
    QQuickItem* inDialog(const QString& name) const
    {
        QObject* open = dialog();
        QQuickItem* content = open ? open->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content) return nullptr;
        if (auto* found = content->findChild<QQuickItem*>(name)) return found;
        return itemNamed(content, name);
    }
    QString fieldText(const QString& field) const
    {
        QQuickItem* input = inDialog(field);
        return input ? input->property("text").toString() : QStringLiteral("<missing>");
    }
    void type(const QString& field, const QString& text)
    {
        QQuickItem* input = inDialog(field);
        ASSERT_NE(input, nullptr) << field.toStdString();
        input->setProperty("text", text);
    }
    void press(const QString& name)
    {
        QQuickItem* button = inDialog(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QMetaObject::invokeMethod(button, "clicked");
    }
    // The message under a field, while shown.
    QString fieldMessage(const QString& field) const
    {
        QQuickItem* message = inDialog(field + QStringLiteral("-message"));
        return message && message->isVisible() ? message->property("text").toString() : QString();
    }
    // The form's failure box: its text while shown, empty while hidden.
    QString shownFailure() const
    {
        QQuickItem* box = inDialog(QStringLiteral("form-error"));
        QQuickItem* text = inDialog(QStringLiteral("form-error-text"));
        return box && text && box->isVisible() ? text->property("text").toString() : QString();
    }
    bool openDialog()
    {
        QObject* home = find<QObject>(QStringLiteral("home-screen"))->property("home").value<QObject*>();
        if (!home) return false;
        QMetaObject::invokeMethod(home, "chooseSource", Q_ARG(QString, QStringLiteral("__add__")));
        return spinUntil([&] { return dialog() && dialog()->property("opened").toBool(); }, std::chrono::seconds(20));
    }
    bool dialogGone()
    {
        return spinUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return dialog() == nullptr;
            },
            std::chrono::seconds(20));
    }
    bool busy() const
    {
        QQuickItem* form = inDialog(QStringLiteral("add-source-form"));
        return form && form->property("busy").toBool();
    }
};

} // namespace

TEST_F(AddPlaylistDialogInProgram, TitledCancellableFreshEachTimeOneFailureAtATime)
{
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    const AppLocalizations& texts = currentL10n();

    ASSERT_TRUE(openDialog());
    EXPECT_EQ(inDialog(QStringLiteral("add-source-dialog-title"))->property("text").toString(),
              texts.settingsAddPlaylist());
    QQuickItem* cancel = inDialog(QStringLiteral("add-source-cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());

    // Nothing listens on port 1: the download fails with the connection's message.
    type(QStringLiteral("source-name"), QStringLiteral("Nueva"));
    type(QStringLiteral("m3u-url"), QStringLiteral("http://127.0.0.1:1/lista.m3u"));
    press(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(spinUntil([&] { return !shownFailure().isEmpty() && !busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(shownFailure(), texts.errorLoadNetwork());

    // A new attempt with an address that is not valid: only its own message shows.
    type(QStringLiteral("m3u-url"), QStringLiteral("no es una dirección"));
    press(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(spinUntil([&] { return !fieldMessage(QStringLiteral("m3u-url")).isEmpty(); }))
        << "no message beside the address";
    EXPECT_EQ(shownFailure(), QString()) << "the previous attempt's failure stayed";

    press(QStringLiteral("add-source-cancel"));
    ASSERT_TRUE(dialogGone());
    EXPECT_EQ(services().controller->sources().size(), 1);

    // Opened again: a new form, empty and without messages.
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(fieldText(QStringLiteral("source-name")), QString());
    EXPECT_EQ(fieldText(QStringLiteral("m3u-url")), QString());
    EXPECT_EQ(fieldMessage(QStringLiteral("m3u-url")), QString());
    EXPECT_EQ(shownFailure(), QString());
}

// A field's message is about the text it was given: typing anew takes it away, and only that
// field's.
TEST_F(AddPlaylistDialogInProgram, AFieldsMessageGoesAsSoonAsItsTextChanges)
{
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    const AppLocalizations& texts = currentL10n();
    ASSERT_TRUE(openDialog());

    press(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(spinUntil([&] { return fieldMessage(QStringLiteral("m3u-url")) == texts.errorUrlEmpty(); }));
    type(QStringLiteral("source-name"), QStringLiteral("Nueva"));
    EXPECT_EQ(fieldMessage(QStringLiteral("m3u-url")), texts.errorUrlEmpty()) << "another field's change";
    type(QStringLiteral("m3u-url"), QStringLiteral("http://127.0.0.1:1/lista.m3u"));
    EXPECT_TRUE(spinUntil([&] { return fieldMessage(QStringLiteral("m3u-url")).isEmpty(); }))
        << fieldMessage(QStringLiteral("m3u-url")).toStdString();

    // The same for the panel's fields.
    QQuickItem* form = inDialog(QStringLiteral("add-source-form"));
    ASSERT_NE(form, nullptr);
    QObject* formState = form->property("model").value<QObject*>();
    ASSERT_NE(formState, nullptr);
    formState->setProperty("kind", QStringLiteral("xtream"));
    press(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(spinUntil([&] { return !fieldMessage(QStringLiteral("xtream-server")).isEmpty(); }));
    type(QStringLiteral("xtream-server"), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_TRUE(spinUntil([&] { return fieldMessage(QStringLiteral("xtream-server")).isEmpty(); }));
}

// The list downloads, but the store cannot write it: the user is told, the form stays open and
// nothing is added.
TEST_F(AddPlaylistDialogInProgram, ASaveThatFailsAfterTheDownloadSaysSo)
{
    storeSourceWithSnapshot(3);
    server.route("/otra.m3u", HttpResponse::text(channelList(4)));
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));

    // A full disk under the data folder: every write of the stores fails.
    FullDataTmpfs full(services().dataDirectory);
    if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";

    ASSERT_TRUE(openDialog());
    type(QStringLiteral("m3u-url"), server.url(QStringLiteral("/otra.m3u")).toString());
    press(QStringLiteral("add-source-submit"));
    ASSERT_TRUE(spinUntil([&] { return !shownFailure().isEmpty() && !busy(); }, std::chrono::seconds(30)))
        << "the save failed without a word";
    EXPECT_EQ(shownFailure(), currentL10n().addSourceSaveFailed());
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(services().controller->sources().size(), 1);
}
