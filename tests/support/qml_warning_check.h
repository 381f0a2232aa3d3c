#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every QML warning or error printed while it lives (a binding's TypeError, a binding
// or polish loop, console.warn), still passing each message on to the previous handler. The
// program's log holds none in a normal session, so a test that ends with one has met a fault.
class QmlWarningCheck {
public:
    QmlWarningCheck()
    {
        QMutexLocker lock(&mutex());
        previous() = qInstallMessageHandler(&QmlWarningCheck::handle);
        active() = true;
        collected().clear();
    }
    ~QmlWarningCheck()
    {
        QMutexLocker lock(&mutex());
        active() = false;
        qInstallMessageHandler(previous());
    }
    QmlWarningCheck(const QmlWarningCheck&) = delete;
    QmlWarningCheck& operator=(const QmlWarningCheck&) = delete;

    // The QML warnings printed so far.
    QStringList warnings() const
    {
        QMutexLocker lock(&mutex());
        return collected();
    }

    // True for a warning or error from QML: one that names a QML file, comes from the QML or
    // JavaScript categories, or is the scene graph's polish loop.
    static bool isQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg) return false;
        // A picture the provider's server does not have is the provider's data, not a fault of the
        // program, which shows its placeholder: Qt still reports each such failed transfer.
        // Qt names the item "QQuickImage" or "QQuickImage*", depending on how the warning reached it.
        if (message.contains(QLatin1String("QQuickImage")) && message.contains(QLatin1String(": Error transferring ")))
            return false;
        const QLatin1String category(context.category ? context.category : "");
        const QLatin1String file(context.file ? context.file : "");
        return category == QLatin1String("qml") || category == QLatin1String("js") ||
               category.startsWith(QLatin1String("qt.qml")) || file.endsWith(QLatin1String(".qml")) ||
               message.contains(QLatin1String(".qml:")) || message.contains(QLatin1String("polish() loop")) ||
               message.startsWith(QLatin1String("QML "));
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler next = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (active() && isQmlWarning(type, context, message)) collected().append(message);
            next = previous();
        }
        if (next)
            next(type, context, message);
        else
            fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static bool& active()
    {
        static bool on = false;
        return on;
    }
    static QStringList& collected()
    {
        static QStringList messages;
        return messages;
    }
};
