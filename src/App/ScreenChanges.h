#pragma once

#include <QObject>

class QScreen;

// Tells once, after the event loop's turn, that the screens changed: one added or removed, the
// primary one changed, or one's size, place or panels changed.
class ScreenChanges : public QObject {
    Q_OBJECT
public:
    explicit ScreenChanges(QObject* parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    void watch(QScreen* screen);
    void schedule();

    bool m_pending = false;
};
