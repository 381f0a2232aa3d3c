#pragma once

#include <QSize>
#include <QString>

class QQuickWindow;

#include <chrono>
#include <functional>

// Runs the test `testName` of this test program again in a fresh process on its own X server
// (xvfb-run, Mesa's OpenGL), with `childMarker` set in its environment so that the test knows
// it runs inside. Fails the calling test, with the child's output, when the child does not end
// well; `echoOutput` prints that output anyway (screenshot runs list their files in it).
// `screen` is the X server's screen, `limit` how long the child may take.
void rerunTestUnderXvfb(const char* childMarker, const QString& testName, bool echoOutput = false,
                        QSize screen = {1600, 1000},
                        std::chrono::milliseconds limit = std::chrono::seconds(170));

// Saves what the window shows now (after a short pause for animations) as `folder`/`name`.png
// and prints the file's path; fails the calling test when it cannot.
void saveWindowScreenshot(QQuickWindow* window, const QString& folder, const QString& name);

// The window 1280 and then 700 wide, saved as `name`-wide and `name`-narrow; left 1280 wide.
void saveWindowScreenshotsWideAndNarrow(QQuickWindow* window, const QString& folder, const QString& name);

// The same in English and then in Arabic (`name`-arabic-wide, ...): `setLanguage` switches the
// program to the language tag it is given ("en", "ar").
void saveWindowScreenshotsInBothLanguages(QQuickWindow* window, const QString& folder, const QString& name,
                                          const std::function<void(const QString& tag)>& setLanguage);
