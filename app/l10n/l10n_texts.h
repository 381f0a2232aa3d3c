#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The interface texts for QML as the singleton L10n: `L10n.texts.someText`,
// `L10n.texts.someMessage(values)`, `L10n.texts.rightToLeft`. The same object as the context
// property "l10n", reached through a type the tools can resolve. Each engine has its own;
// AppL10nContext publishes the object of the current language into it.
class L10nTexts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    Q_PROPERTY(QJSValue texts READ texts NOTIFY textsChanged)

public:
    static L10nTexts* create(QQmlEngine* engine, QJSEngine* scriptEngine);
    // Hands the engine's texts to its singleton (made now or later).
    static void publish(QQmlEngine& engine, const QJSValue& texts);

    QJSValue texts() const { return m_texts; }

signals:
    void textsChanged();

private:
    explicit L10nTexts(QQmlEngine& engine);

    QJSValue m_texts;
};
