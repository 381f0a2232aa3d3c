#pragma once

#include <QString>

// A private X server for tests that need real OpenGL: Xvfb on a display number it picks
// itself (-displayfd), with Mesa's software OpenGL. A test folder asks for it with
// VEXILO_TEST_X_SERVER=private in its options.cmake; the shared main then starts it before the
// application object, points DISPLAY and the xcb platform at it and stops it at exit.
class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // False (with the reason in error()) when Xvfb cannot start.
    bool start();
    QString error() const { return error_; }

    static bool requested();

private:
    int pid_ = -1;
    QString error_;
};
