#include "app/device/lite_suggestion.h"

#include <QCoro/QCoroSignal>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include "app/device/slow_device_watch.h"
#include "core/util/console_log.h"

namespace {

// Carries the dialog's QML signal (a JavaScript value) into a typed one that can be awaited.
class DialogAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void answered(QVariant value);
public slots:
    void finish(const QVariant& value) { emit answered(value); }
};

} // namespace

QCoro::Task<std::optional<bool>> showLiteSuggestion(QQuickItem* context)
{
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    if (!engine) co_return std::nullopt;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Vexilo/LiteSuggestionDialog.qml")));
    // The dialog finds its window's overlay through its parent, so that is set before it completes.
    QPointer<QObject> dialog = component.beginCreate(qmlContext(context));
    if (!dialog) {
        consoleLine(QStringLiteral("No se pudo crear el diálogo del modo ligero: ") +
                    component.errorString());
        co_return std::nullopt;
    }
    dialog->setParent(context);
    dialog->setProperty("destroyOnClose", true);
    component.completeCreate();

    DialogAnswer answer;
    QObject::connect(dialog, SIGNAL(finished(QVariant)), &answer, SLOT(finish(QVariant)));
    // A dialog torn down with its window counts as dismissed.
    QObject::connect(dialog, &QObject::destroyed, &answer, [&answer] { answer.finish(QVariant()); });
    QMetaObject::invokeMethod(dialog, "open");
    QVariant value = co_await qCoro(&answer, &DialogAnswer::answered);
    if (dialog) QObject::disconnect(dialog, nullptr, &answer, nullptr);
    if (value.metaType() == QMetaType::fromType<QJSValue>()) value = value.value<QJSValue>().toVariant();

    auto told = SlowDeviceWatch::answered();
    co_await std::move(told);
    if (value.metaType().id() == QMetaType::Bool) co_return value.toBool();
    co_return std::nullopt;
}

#include "lite_suggestion.moc"
