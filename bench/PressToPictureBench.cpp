// From a real key press on the X display to the tap frame being drawn: the press is made with
// XTest, reaches the application through its XInput2 connection, then takes the delegate's
// per-event rule, the sprite, the view's bindings and one render of the character window.
// Runs on an X display (scripts/bench gives it one under Xvfb).
#include "App/ApplicationEnvironment.h"
#include "App/FloatingWindow.h"
#include "DesktopSide.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

Q_IMPORT_QML_PLUGIN(WumpetsPlugin)

namespace {

void BM_PressToPicture(benchmark::State& state)
{
    Side side(QStringLiteral("http://127.0.0.1:9"), "key", QStringLiteral("Here"));
    AppDelegate& delegate = side.show(); // the window and the desktop-wide input monitor
    FloatingWindow* window = delegate.characterWindow();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    const KeyCode key = XKeysymToKeycode(display, XK_x);
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    waitUntil([&] { return frames > 0; }, 5000);

    std::vector<double> latenciesUs;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        // Let the character settle back to idle so that every press changes the picture.
        waitUntil(
            [&] { return delegate.characterScene()->characterSprite()->currentState() == CharacterSprite::AnimationState::idle; }, 2000);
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
}
BENCHMARK(BM_PressToPicture)->Iterations(300)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    ApplicationEnvironment::prepare();
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
