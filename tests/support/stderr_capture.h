/*
 * Points the process's stderr descriptor at an unnamed temporary file from construction until
 * text() or the destructor first calls restore(). Output written after that reaches the original
 * stderr again.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <unistd.h>

// What the process writes to its standard error while it lives (console lines).
class StderrCapture {
public:
    StderrCapture()
    {
        // Flushed before the switch, so text buffered earlier goes to the real stderr and not into
        // the capture.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        file_ = std::tmpfile();
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        std::fclose(file_);
    }
    QString text()
    {
        restore();
        std::rewind(file_);
        QByteArray bytes;
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            bytes.append(buffer, qsizetype(read));
        return QString::fromUtf8(bytes);
    }

private:
    void restore()
    {
        // -1 marks the descriptor as already restored, so the destructor after text() does nothing
        // here.
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};
