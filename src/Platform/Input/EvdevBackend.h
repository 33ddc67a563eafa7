#pragma once

#include "Platform/Input/InputBackend.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QSocketNotifier>
#include <memory>

struct libevdev;

// Keyboards and mice under /dev/input through libevdev, for sessions without an X11 display.
// Devices that appear while running are picked up; unreadable ones are skipped.
class EvdevBackend : public InputBackend {
    Q_OBJECT
public:
    explicit EvdevBackend(QString inputDir = QStringLiteral("/dev/input"), QObject* parent = nullptr);
    ~EvdevBackend() override;

    bool start() override;
    bool canObserveKeys() const override;

private:
    struct Device {
        int fd = -1;
        libevdev* evdev = nullptr;
        bool keyboard = false;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    void scan();
    void open(const QString& path);
    void readDevice(const QString& path);
    void close(const QString& path);

    QString m_inputDir;
    QFileSystemWatcher m_watcher;
    QHash<QString, std::shared_ptr<Device>> m_devices;
};
