/*
 * Parses a WxH size and ends a run with a PNG grab whose success sets the exit code.
 */
#include "app/dev/harness_screenshot.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickWindow>
#include <QStringList>

#include "core/util/console_log.h"

QSize harnessWindowSize(const QString& value)
{
    const QStringList sides = value.split(QLatin1Char('x'));
    // toInt() gives 0 for other text, so "ax720" becomes an empty size.
    return sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
}

void saveHarnessScreenshotAndQuit(QQuickWindow* window, const QString& path, bool ready)
{
    // Not being ready leaves a null image, which counts as a failed save.
    const QImage image = ready ? window->grabWindow() : QImage();
    const bool saved = !image.isNull() && image.save(path, "PNG");
    if (!saved) consoleLine(QStringLiteral("no se pudo guardar la captura ") + path);
    QCoreApplication::exit(saved ? 0 : 1);
}
