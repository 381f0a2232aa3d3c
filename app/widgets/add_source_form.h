#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/sources/playlist_source.h"

#include "app/app/app_controller.h"
class AppLocalizations;

// What the user typed into the add-source form.
struct SourceFormInput {
    enum class Kind { m3u, xtream };

    Kind kind = Kind::m3u;
    QString name;
    QString url;
    QString epgUrl;
    QString server;
    QString username;
    QString password;
    // The answers of the two switches; both are on until the user turns them off.
    bool completeList = true;
    bool panelGuide = true;

    bool operator==(const SourceFormInput&) const = default;
};

// The message under each field that failed; empty where the field is fine.
struct SourceFormErrors {
    QString url{};
    QString epgUrl{};
    QString server{};
    QString username{};
    QString password{};

    bool any() const
    {
        return !url.isEmpty() || !epgUrl.isEmpty() || !server.isEmpty() || !username.isEmpty() ||
               !password.isEmpty();
    }
    bool operator==(const SourceFormErrors&) const = default;
};

// The form's rules, free of any screen.
namespace SourceForm {

// Every field of the chosen kind at once, with the catalogue's messages.
SourceFormErrors validate(const SourceFormInput& input, const AppLocalizations& l10n);
// The link is a panel's basic export: the form offers the complete list.
bool offersCompleteList(const SourceFormInput& input);
// The link is a panel's export with an account and no guide link was typed: the form offers the
// panel's guide.
bool offersPanelGuide(const SourceFormInput& input);
// The source to save, with the given id. A blank name becomes the host of the link or server;
// texts are trimmed, links normalized, and the two answers applied where they were offered.
PlaylistSourcePtr build(const SourceFormInput& input, const QString& id);
// The fields of a stored source, for editing it.
SourceFormInput fill(const PlaylistSource& source);

} // namespace SourceForm

// The add-source form's state for its screen: the typed values, which notices show, the field
// messages after a submit, and the save through the application controller. Adds a new source,
// or, with `editingId`, replaces the stored source of that id. A save still running when the form
// goes away ends without touching it.
class AddSourceFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* controller READ controllerObject WRITE setControllerObject NOTIFY controllerChanged)
    Q_PROPERTY(QString editingId READ editingId WRITE setEditingId NOTIFY controllerChanged)
    Q_PROPERTY(QString kind READ kindName WRITE setKindName NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(QString epgUrl READ epgUrl WRITE setEpgUrl NOTIFY changed)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool completeList READ completeList WRITE setCompleteList NOTIFY changed)
    Q_PROPERTY(bool panelGuide READ panelGuide WRITE setPanelGuide NOTIFY changed)
    Q_PROPERTY(bool offersCompleteList READ offersCompleteList NOTIFY changed)
    Q_PROPERTY(bool offersPanelGuide READ offersPanelGuide NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
    Q_PROPERTY(QString epgUrlError READ epgUrlError NOTIFY changed)
    Q_PROPERTY(QString serverError READ serverError NOTIFY changed)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)

public:
    explicit AddSourceFormModel(QObject* parent = nullptr);

    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    QObject* controllerObject() const;
    void setControllerObject(QObject* controller);
    const QString& editingId() const { return editingId_; }
    void setEditingId(const QString& id);

    const SourceFormInput& input() const { return input_; }
    void setInput(const SourceFormInput& input);
    const SourceFormErrors& errors() const { return errors_; }

    QString kindName() const
    {
        return input_.kind == SourceFormInput::Kind::xtream ? QStringLiteral("xtream")
                                                            : QStringLiteral("m3u");
    }
    void setKindName(const QString& kind);
    const QString& name() const { return input_.name; }
    void setName(const QString& text) { update(&SourceFormInput::name, nullptr, text); }
    const QString& url() const { return input_.url; }
    void setUrl(const QString& text) { update(&SourceFormInput::url, &SourceFormErrors::url, text); }
    const QString& epgUrl() const { return input_.epgUrl; }
    void setEpgUrl(const QString& text) { update(&SourceFormInput::epgUrl, &SourceFormErrors::epgUrl, text); }
    const QString& server() const { return input_.server; }
    void setServer(const QString& text) { update(&SourceFormInput::server, &SourceFormErrors::server, text); }
    const QString& username() const { return input_.username; }
    void setUsername(const QString& text) { update(&SourceFormInput::username, &SourceFormErrors::username, text); }
    const QString& password() const { return input_.password; }
    void setPassword(const QString& text) { update(&SourceFormInput::password, &SourceFormErrors::password, text); }
    bool completeList() const { return input_.completeList; }
    void setCompleteList(bool on);
    bool panelGuide() const { return input_.panelGuide; }
    void setPanelGuide(bool on);

    bool offersCompleteList() const { return SourceForm::offersCompleteList(input_); }
    bool offersPanelGuide() const { return SourceForm::offersPanelGuide(input_); }
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }
    const QString& urlError() const { return errors_.url; }
    const QString& epgUrlError() const { return errors_.epgUrl; }
    const QString& serverError() const { return errors_.server; }
    const QString& usernameError() const { return errors_.username; }
    const QString& passwordError() const { return errors_.password; }

    // Validates, then saves through the controller: adds, or replaces the edited source. Ends
    // with `done` after a successful save; a load failure shows as `error` with the fields kept.
    // Does nothing while a save runs or without a controller.
    QCoro::Task<void> submit();
    Q_INVOKABLE void startSubmit();

signals:
    void controllerChanged();
    void changed();
    void done();

private:
    // A changed field drops its own error: it was about the text that is gone.
    void update(QString SourceFormInput::*field, QString SourceFormErrors::*error, const QString& text);
    void fillFromEdited();
    void setBusy(bool busy);

    QPointer<AppController> controller_;
    QString editingId_;
    PlaylistSourcePtr edited_;
    SourceFormInput input_;
    SourceFormErrors errors_;
    QString error_;
    bool busy_ = false;
};
