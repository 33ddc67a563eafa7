#pragma once

#include <QObject>
#include <QTimer>
#include <bitset>
#include <functional>
#include <optional>

// The key repeats a display server makes while a key is held, for sources that see only the
// physical press and release (XInput2's raw events). Like the X server: the last pressed key that
// repeats starts repeating after the delay, then at the interval; its release ends the repeat;
// pressing a key that does not repeat (a modifier) leaves the repeat running.
class KeyRepeat : public QObject {
    Q_OBJECT
public:
    struct Settings {
        bool enabled = true;
        int delayMs = 660;
        int intervalMs = 40;
        std::bitset<256> repeatingKeys; // by key code
    };

    explicit KeyRepeat(std::function<void()> onRepeat, QObject* parent = nullptr);

    void setSettings(const Settings& settings);
    void press(unsigned key);
    void release(unsigned key);

private:
    void repeat();

    std::function<void()> m_onRepeat;
    Settings m_settings;
    QTimer m_timer;
    std::optional<unsigned> m_key;
};
