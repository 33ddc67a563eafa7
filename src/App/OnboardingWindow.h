#pragma once

#include "UI/Onboarding/Onboarding.h"

#include <QQuickView>
#include <functional>

// The first-run welcome's window: centred, 400 by 500, with a title bar but no close button (the
// welcome ends only through its own steps). It owns the welcome's state, so the view never
// outlives what it reads.
class OnboardingWindow : public QQuickView {
    Q_OBJECT
public:
    OnboardingWindow(Onboarding::Services services, std::function<void()> onComplete);

    Onboarding* onboarding() const { return m_onboarding; }

Q_SIGNALS:
    // The player closed the window (its close box, Alt+F4).
    void closedByPlayer();

protected:
    bool event(QEvent* event) override;

private:
    Onboarding* m_onboarding;
};
