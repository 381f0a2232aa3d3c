/*
 * Holds one text at a time: show stores it and starts a single-shot timer, whose timeout runs the
 * same dismiss that callers can use.
 */
#include "app/widgets/short_message.h"

#include <QCoreApplication>
#include <QJSEngine>

ShortMessage::ShortMessage(QObject* parent) : QObject(parent), expiry_(this)
{
    expiry_.setObjectName(QStringLiteral("short-message-expiry"));
    expiry_.setSingleShot(true);
    expiry_.setInterval(showMs);
    connect(&expiry_, &QTimer::timeout, this, &ShortMessage::dismiss);
}

ShortMessage* ShortMessage::instance()
{
    static ShortMessage* message = new ShortMessage(QCoreApplication::instance());
    return message;
}

ShortMessage* ShortMessage::create(QQmlEngine*, QJSEngine*)
{
    ShortMessage* message = instance();
    // Shared by every engine: no engine may delete it.
    QJSEngine::setObjectOwnership(message, QJSEngine::CppOwnership);
    return message;
}

void ShortMessage::show(const QString& text)
{
    if (text.isEmpty()) return;
    text_ = text;
    ++serial_;
    // Starting a running timer restarts it, so a replacing message gets its own full 4000 ms.
    expiry_.start();
    emit changed();
}

void ShortMessage::dismiss()
{
    expiry_.stop();
    // With nothing shown there is no change to announce.
    if (text_.isEmpty()) return;
    text_.clear();
    emit changed();
}
