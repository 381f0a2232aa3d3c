#pragma once

#include <QString>
#include <QStringList>

class QQmlApplicationEngine;

// The developer gallery of the theme and dialogs, started with --gallery instead of the main
// window. --television shows the remote-control variant, --gallery-dialog=KEY opens one dialog
// on top, and --screenshot=PATH saves the rendered window as a PNG and quits.
struct GalleryOptions {
    bool requested = false;
    bool television = false;
    QString openDialog;
    QString screenshotPath;
};

GalleryOptions parseGalleryOptions(const QStringList& arguments);

// Loads the gallery window; false when it could not be created.
bool startGallery(QQmlApplicationEngine& engine, const GalleryOptions& options);
