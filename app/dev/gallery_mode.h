#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QQmlApplicationEngine;

// The developer gallery of the theme and dialogs, started with --gallery instead of the main
// window. --television shows the remote-control variant, --gallery-dialog=KEY opens one dialog
// on top, --gallery-size=WxH sizes the window and --screenshot=PATH saves the rendered window as
// a PNG and quits.
struct GalleryOptions {
    bool requested = false;
    bool television = false;
    QString openDialog;
    QString screenshotPath;
    QSize size;
};

GalleryOptions parseGalleryOptions(const QStringList& arguments);

// Loads the gallery window; false when it could not be created.
bool startGallery(QQmlApplicationEngine& engine, const GalleryOptions& options);
