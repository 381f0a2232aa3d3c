#pragma once

class QGuiApplication;

// The OpenGL scene graph is what the video surface renders into; it must be chosen before
// any window exists. Skipped when the software backend is requested (headless runs).
void prepareGraphicsApi();

// Names, style and theme shared by every window of the process, and where its engines cache.
void configureApplication(QGuiApplication& app);
