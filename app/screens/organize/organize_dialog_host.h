#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "app/screens/organize/organizer_ui.h"
#include "core/util/async_result.h"

// Asks the organize dialog's questions through request signals that a QML host answers with
// `answer` (undefined: dismissed). A question still open when another replaces it, or when
// this goes, is answered none. Without a screen listening nothing is asked.
class OrganizeDialogHost : public QObject, public OrganizeQuestions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home's dialogs")

public:
    explicit OrganizeDialogHost(QObject* parent = nullptr);
    ~OrganizeDialogHost() override;

    QCoro::Task<std::optional<OrganizeAction>> chooseAction(OrganizeChannelSubject subject,
                                                            QList<OrganizeAction> actions,
                                                            std::optional<bool> favorite) override;
    QCoro::Task<std::optional<QString>> chooseCategory(QStringList keys, QString current) override;
    QCoro::Task<std::optional<QString>> chooseChannel(OrganizeChannelSubject subject) override;
    QCoro::Task<std::optional<QString>> askText(QString title, QString fieldLabel, QString initial) override;

    // The labels of the current interface language.
    void setTexts(const AppLocalizations* l10n) { l10n_ = l10n; }

    Q_INVOKABLE void answer(const QVariant& value);
    // The merge picker's rows for a query: {key, name}, at most 60.
    Q_INVOKABLE QVariantList mergeMatches(const QString& query);

signals:
    // actions: {name, label, icon} in the dialog's order.
    void actionsRequested(const QString& title, const QString& sourcesInfo, const QVariantList& actions);
    // rows: {key, label, checked}; the first is the new-category row.
    void categoryRequested(const QVariantList& rows);
    void channelRequested();
    void textRequested(const QString& title, const QString& fieldLabel, const QString& initial);

private:
    QCoro::Task<std::optional<QVariant>> ask(QMetaMethod request, std::function<void()> send);

    const AppLocalizations* l10n_ = nullptr;
    std::shared_ptr<AsyncResult<QVariant>> open_;
    QCoro::Task<void> foldMergeNames(std::shared_ptr<OrganizeMergeMatcher> matcher);

    std::shared_ptr<OrganizeMergeMatcher> matcher_;
    std::weak_ptr<const LiveOrganization> foldedFor_;
    OrganizeMergeMatcher::FoldedNames foldedNames_;
};
