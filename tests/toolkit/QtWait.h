#pragma once
// The one wait of the Qt tests: runs the Qt event loop until `done` holds. The bound only stops
// a broken run from hanging (a generous minute, for a loaded machine); a test never depends on
// how long a wait takes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

inline bool Spin(const std::function<bool()>& done, int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return done();
}
