#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The idle breath every character on the screen follows: up 2 % over a second and back, sampled
// eight times a second. One clock for all of them, so that a room full of characters wakes the
// program eight times a second, not eight times per character; it runs only while one breathes.
class BreathClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double breath READ breath NOTIFY breathChanged)

public:
    static BreathClock& shared();
    static BreathClock* create(QQmlEngine*, QJSEngine*);

    // The scale of the moment, 1.0 to 1.02.
    double breath() const { return m_breath; }
    // A character starts or stops breathing.
    Q_INVOKABLE void join();
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void breathChanged();

private:
    BreathClock();
    void tick();

    QTimer m_timer;
    int m_breathing = 0;
    double m_phase = 0;
    double m_breath = 1.0;
};
