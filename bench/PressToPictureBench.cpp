// From a real key press on the X display to the tap frame being drawn: the press is made with
// XTest, reaches the application through its XInput2 connection, then takes the delegate's
// per-event rule, the sprite, the view's bindings and one render of the character window.
// Runs on an X display (scripts/bench gives it one under Xvfb).
#include "App/ApplicationEnvironment.h"
#include "App/FloatingWindow.h"
#include "DesktopSide.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

Q_IMPORT_QML_PLUGIN(WumpetsPlugin)

namespace {

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
};
QMap<QString, Percentiles> keyToPicture; // "ours", "floor"

// Presses a key on the X display once per iteration and times it to the window's next frame.
// settle() brings the picture back to where a press changes it.
void timePresses(benchmark::State& state, QQuickWindow& window, const std::function<void()>& settle, const QString& name)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    const KeyCode key = XKeysymToKeycode(display, XK_x);
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    waitUntil([&] { return frames > 0; }, 5000);

    std::vector<double> latenciesUs;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        settle();
        runEventsFor(20);
        const int before = frames;
        const qint64 start = clock.nsecsElapsed();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        waitUntil([&] { return frames > before; }, 1000);
        latenciesUs.push_back(double(clock.nsecsElapsed() - start) / 1000.0);
    }
    XCloseDisplay(display);
    reportPercentiles(state, latenciesUs);
    keyToPicture[name] = {percentile(latenciesUs, 0.50), percentile(latenciesUs, 0.99)};
}

void BM_PressToPicture(benchmark::State& state)
{
    Side side(QStringLiteral("http://127.0.0.1:9"), "key", QStringLiteral("Here"));
    AppDelegate& delegate = side.show(); // the window and the desktop-wide input monitor
    CharacterSprite* sprite = delegate.characterScene()->characterSprite();
    // Every press changes the picture once the character is back to idle.
    timePresses(
        state, *delegate.characterWindow(),
        [&] { waitUntil([&] { return sprite->currentState() == CharacterSprite::AnimationState::idle; }, 2000); }, QStringLiteral("ours"));
}
BENCHMARK(BM_PressToPicture)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The floor: a focused Qt Quick window of the character window's size, drawn the same way, whose
// one 160 px pixel-art image changes source when a key reaches it.
void BM_PressToPictureFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    for (const char* name : {"a", "b"}) {
        QImage art(32, 32, QImage::Format_ARGB32);
        art.fill(name[0] == 'a' ? Qt::darkCyan : Qt::darkMagenta);
        art.save(dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(name))));
    }
    QFile qml(dir.filePath(QStringLiteral("Floor.qml")));
    qml.open(QIODevice::WriteOnly);
    qml.write(R"(import QtQuick
Item {
    id: root
    property bool pressed: false
    focus: true
    Keys.onPressed: root.pressed = !root.pressed
    Image { anchors.centerIn: parent; width: 160; height: 160; smooth: false; source: root.pressed ? "b.png" : "a.png" }
})");
    qml.close();
    QQuickView view;
    view.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.setColor(Qt::transparent);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(qml.fileName()));
    view.resize(200, 200);
    view.show();
    view.requestActivate();
    if (!waitUntil([&] { return view.isActive(); }, 5000)) {
        state.SkipWithError("the floor window did not get the keyboard");
        return;
    }
    timePresses(
        state, view, [] {}, QStringLiteral("floor"));
}
BENCHMARK(BM_PressToPictureFloor)->Iterations(300)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    ApplicationEnvironment::prepare();
    QApplication app(argc, argv);
    const int status = runBenchmarks(argc, argv);
    if (keyToPicture.contains("ours") && keyToPicture.contains("floor")) {
        const Percentiles ours = keyToPicture["ours"], floor = keyToPicture["floor"];
        std::printf("key to picture ours/floor: p50 %.2f (%.0f / %.0f us), p99 %.2f (%.0f / %.0f us)\n", ours.p50 / floor.p50, ours.p50,
            floor.p50, ours.p99 / floor.p99, ours.p99, floor.p99);
    }
    return status;
}
