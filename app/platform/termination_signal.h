#pragma once

class QCoreApplication;

// SIGTERM and SIGINT end the event loop (exit code 0) instead of the process, so that what the
// loop's owners clean up at the end (a pop-out window's presence file) still goes. The signal
// handler only writes to a pipe; the quit happens on the UI thread.
void quitOnTerminationSignal(QCoreApplication& app);
