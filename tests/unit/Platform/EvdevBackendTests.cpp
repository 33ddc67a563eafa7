#include "EventWait.h"
#include "Platform/Input/EvdevBackend.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A device file the test writes input_event records into, as the kernel does: a FIFO whose end
// the test holds, so that closing it is the device going away.
class DeviceFile {
public:
    DeviceFile(const QString& path)
    {
        mkfifo(QFile::encodeName(path).constData(), 0600);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~DeviceFile() { unplug(); }
    void bytes(const QByteArray& data) { ASSERT_EQ(::write(m_fd, data.constData(), size_t(data.size())), data.size()); }
    static QByteArray record(quint16 type, quint16 code, qint32 value)
    {
        input_event event{};
        event.type = type;
        event.code = code;
        event.value = value;
        return QByteArray(reinterpret_cast<const char*>(&event), sizeof(event));
    }
    void event(quint16 type, quint16 code, qint32 value) { bytes(record(type, code, value) + record(EV_SYN, SYN_REPORT, 0)); }
    void unplug()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// A file no one can open for reading, root included: a socket.
void unreadableFile(const QString& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

}

TEST(EvdevBackend, KeysAndButtonsOfEveryReadableDeviceAreCountedAsDevicesComeAndGo)
{
    QTemporaryDir dir;
    DeviceFile keyboard(dir.filePath("event0"));
    DeviceFile mouse(dir.filePath("event1"));
    unreadableFile(dir.filePath("event2"));
    DeviceFile notAnEventDevice(dir.filePath("mouse0"));
    EvdevBackend backend(dir.path(), [](int) { return EvdevBackend::Kind{true, true}; });
    int keys = 0, left = 0, right = 0;
    QObject::connect(&backend, &InputBackend::pressed, [&](const InputEvent& event) {
        keys += event.kind == InputEvent::Kind::keyDown;
        left += event.kind == InputEvent::Kind::leftMouseDown;
        right += event.kind == InputEvent::Kind::rightMouseDown;
    });
    ASSERT_TRUE(backend.start());
    EXPECT_EQ(backend.deviceCount(), 2);
    EXPECT_TRUE(backend.canObserveKeys());

    // A press and its repeats count; a release, a middle button and other events do not.
    keyboard.event(EV_KEY, KEY_A, 1);
    keyboard.event(EV_KEY, KEY_A, 2);
    keyboard.event(EV_KEY, KEY_A, 2);
    keyboard.event(EV_KEY, KEY_A, 0);
    keyboard.event(EV_MSC, MSC_SCAN, 30);
    mouse.event(EV_KEY, BTN_LEFT, 1);
    mouse.event(EV_KEY, BTN_LEFT, 0);
    mouse.event(EV_KEY, BTN_RIGHT, 1);
    mouse.event(EV_KEY, BTN_MIDDLE, 1);
    mouse.event(EV_REL, REL_X, 5);
    // A record that arrives in two pieces is one press.
    const QByteArray split = DeviceFile::record(EV_KEY, KEY_B, 1);
    keyboard.bytes(split.left(10));
    EXPECT_TRUE(waitUntil([&] { return keys == 3 && left == 1 && right == 1; }));
    keyboard.bytes(split.mid(10));
    EXPECT_TRUE(waitUntil([&] { return keys == 4; }));

    // A keyboard plugged in while running is read; one unplugged is dropped.
    DeviceFile later(dir.filePath("event3"));
    ASSERT_TRUE(waitUntil([&] { return backend.deviceCount() == 3; }));
    later.event(EV_KEY, KEY_C, 1);
    EXPECT_TRUE(waitUntil([&] { return keys == 5; }));
    keyboard.unplug();
    EXPECT_TRUE(waitUntil([&] { return backend.deviceCount() == 2; }));
    later.event(EV_KEY, KEY_D, 1);
    EXPECT_TRUE(waitUntil([&] { return keys == 6; }));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
}

TEST(EvdevBackend, NothingReadableIsToldAsNoKeys)
{
    QTemporaryDir dir;
    unreadableFile(dir.filePath("event0"));
    EvdevBackend backend(dir.path(), [](int) { return EvdevBackend::Kind{true, true}; });
    EXPECT_FALSE(backend.start());
    EXPECT_FALSE(backend.canObserveKeys());
}

TEST(InputBackend, TheSessionChoosesWherePressesAreRead)
{
    using Source = InputBackend::Source;
    const struct {
        const char* session;
        QString platform;
        QString type;
        bool x11;
        bool wayland;
        Source source;
    } cases[] = {
        {"X11", "xcb", "x11", true, false, Source::xinput2},
        {"X11 without a session type (startx)", "xcb", "", true, false, Source::xinput2},
        {"Wayland through XWayland", "xcb", "wayland", true, true, Source::evdev},
        {"Wayland, the type unset but a compositor there", "xcb", "", true, true, Source::evdev},
        {"Wayland, the type set only", "xcb", "wayland", true, false, Source::evdev},
        {"a native Wayland window", "wayland", "wayland", false, true, Source::evdev},
        {"no display at all", "offscreen", "tty", false, false, Source::evdev},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputBackend::sourceForSession(c.platform, c.type, c.x11, c.wayland), c.source) << c.session;
}
