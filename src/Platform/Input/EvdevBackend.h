#pragma once

#include "Platform/Input/InputBackend.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSocketNotifier>
#include <functional>
#include <memory>

// Keyboards and mice under /dev/input, read as the kernel writes them (struct input_event
// records), for Wayland sessions and sessions without a display. Devices that appear while
// running are picked up, those that go away are dropped, unreadable ones are skipped.
class EvdevBackend : public InputBackend {
    Q_OBJECT
public:
    struct Kind {
        bool keyboard = false;
        bool mouse = false;
    };
    // What an open device is; the default asks the kernel for its keys and buttons.
    using Probe = std::function<Kind(int fd)>;

    explicit EvdevBackend(QString inputDir = QStringLiteral("/dev/input"), Probe probe = kernelProbe, QObject* parent = nullptr);
    ~EvdevBackend() override;

    bool start() override;
    bool canObserveKeys() const override;
    int deviceCount() const { return int(m_devices.size()); }

    static Kind kernelProbe(int fd);

private:
    struct Device {
        int fd = -1;
        Kind kind;
        QByteArray partial; // the start of a record that has not wholly arrived
        std::unique_ptr<QSocketNotifier> notifier;
    };

    // Opens the devices not open yet; how many of them cannot be read.
    int scan();
    // False when the device cannot be opened for reading.
    bool open(const QString& path);
    void readDevice(const QString& path);
    void handle(quint16 type, quint16 code, qint32 value);
    void close(const QString& path);

    QString m_inputDir;
    Probe m_probe;
    QFileSystemWatcher m_watcher;
    QHash<QString, std::shared_ptr<Device>> m_devices;
};
