#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT as a Qt signal on the thread that creates the
// bridge: the handler only notes the signal and writes a byte to a pipe,
// whose notifier emits Stop from the event loop. The first signal asks for
// the orderly end; a second one, while that end is under way, ends the
// process at once with the same exit status. One bridge at a time; the
// handlers are installed while it lives.
class CSignalBridge : public QObject
{
    Q_OBJECT
public:
    CSignalBridge();
    ~CSignalBridge() override;
    CSignalBridge(const CSignalBridge&) = delete;
    CSignalBridge& operator=(const CSignalBridge&) = delete;

    // The first signal received, 0 while none has arrived. Set by the
    // handler itself, so it is true before Stop is emitted.
    int Received() const;
    // The exit status of a run ended by signal n: 128 + n, as a shell shows
    // a process killed by it (129 SIGHUP, 130 SIGINT, 143 SIGTERM).
    static int ExitStatus(int n);

signals:
    void Stop(int n);

private:
    void OnReadable();

    QSocketNotifier* m_pNotifier = nullptr;
    bool m_bEmitted = false;
};
