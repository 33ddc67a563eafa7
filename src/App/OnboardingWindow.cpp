#include "App/OnboardingWindow.h"

#include "App/ScreenStacking.h"
#include "App/ViewSource.h"

#include <QQmlEngine>
#include <QScreen>

OnboardingWindow::OnboardingWindow(Onboarding::Services services, std::function<void()> onComplete)
    : m_onboarding(new Onboarding(std::move(services), std::move(onComplete), this))
{
    setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setTitle(QStringLiteral("Welcome to Flumbo Zomps"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    engine()->addImportPath(QStringLiteral("qrc:/"));
    setInitialProperties({{QStringLiteral("onboarding"), QVariant::fromValue(m_onboarding)}});
    ViewSource::load(*this, QStringLiteral("Onboarding/OnboardingView.qml"), QStringLiteral("the onboarding view"));
    const QSize size(400, 500);
    // A fixed size: window managers then offer no maximising.
    setMinimumSize(size);
    setMaximumSize(size);
    const QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), size);
    setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    ScreenStacking::aboveWhileActive(*this);
}

bool OnboardingWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Close)
        Q_EMIT closedByPlayer();
    return QQuickView::event(event);
}
