#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that end a session (SIGTERM from logout and shutdown, SIGINT, SIGHUP), brought into
// the event loop through a self-pipe, so that they take the same orderly quit as the Quit command
// instead of ending the process where it stands. One instance, for the life of the application.
class SessionEndSignals : public QObject {
    Q_OBJECT

public:
    explicit SessionEndSignals(QObject* parent = nullptr);
    ~SessionEndSignals() override;

Q_SIGNALS:
    // On the main thread, once per signal received.
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
