#pragma once
// SIGTERM, SIGINT and SIGHUP as events of the program's event loop: the handler only writes the
// signal's number into a pipe, whose reading end the loop watches; the callback then runs on the
// GUI thread like any other command. The default handling is restored when this object goes.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class EarlyEndOnSignals : public QObject {
public:
    explicit EarlyEndOnSignals(std::function<void(int)> onSignal);
    ~EarlyEndOnSignals() override;
    EarlyEndOnSignals(const EarlyEndOnSignals&) = delete;
    EarlyEndOnSignals& operator=(const EarlyEndOnSignals&) = delete;

private:
    void Drain();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
