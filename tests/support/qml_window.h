#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/tv/television_scope.h"
#include "tests/support/run_task.h"

// A window built from QML text that imports the program's module, shown offscreen.
class QmlWindow {
public:
    // `prepare` runs on the engine before the window is created (context properties, say).
    explicit QmlWindow(const QByteArray& qml, const std::function<void(QQmlEngine&)>& prepare = {})
    {
        if (prepare) prepare(m_engine);
        // The module's qmldir lives at qrc:/Vexilo/.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexilo\n" + qml,
                          QUrl(QStringLiteral("qrc:/tests/TestWindow.qml")));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window)
            ADD_FAILURE() << component.errorString().toStdString();
        else {
            m_window->show();
            if (!QTest::qWaitForWindowExposed(m_window.get())) ADD_FAILURE() << "window not exposed";
        }
    }

    QQuickWindow* window() const { return m_window.get(); }
    QQmlEngine& engine() { return m_engine; }

    template <typename T = QObject> T* find(const QString& objectName) const
    {
        return m_window ? m_window->findChild<T*>(objectName) : nullptr;
    }
    QQuickItem* item(const QString& objectName) const { return find<QQuickItem>(objectName); }

    QQuickItem* focused() const { return m_window ? m_window->activeFocusItem() : nullptr; }

    // Lets pending layout and a few frames happen (positioners lay out when a frame is made).
    bool settle(int frames = 3) const
    {
        int swapped = 0;
        const auto connection =
            QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, [&swapped] { ++swapped; });
        const bool done = spinUntil([&] {
            if (swapped < frames) m_window->update();
            return swapped >= frames;
        });
        QObject::disconnect(connection);
        return done;
    }

    void click(QQuickItem* target) const
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    void press(int key) const { QTest::keyClick(m_window.get(), Qt::Key(key)); }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// Remote-control mode for one test.
class TelevisionMode {
public:
    TelevisionMode() { TelevisionScope::instance()->setActive(true); }
    ~TelevisionMode() { TelevisionScope::instance()->setActive(false); }
    TelevisionMode(const TelevisionMode&) = delete;
    TelevisionMode& operator=(const TelevisionMode&) = delete;
};
