/*
 * Owns the popup's state and a ScreenWindow that builds the popup window on demand through
 * makeWindow and releases it once it has been hidden for releaseMs. The state is made once, at the
 * first toggle, before the window is first needed, because makeWindow hands it to the QML as an
 * initial property. It then outlives every rebuilt window. placement puts the window beside the
 * character whenever the character's frame and that screen's visible area are known.
 */
#include "App/CharacterPopupWindow.h"

#include "App/ScreenCoordinates.h"
#include "App/ViewSource.h"
#include "App/WindowGeometry.h"
#include "UI/Popup/CharacterPopup.h"

#include <QPointer>

CharacterPopupWindow::CharacterPopupWindow(std::function<CharacterPopup*(std::function<void()>, QObject*)> makePopup,
    std::function<std::optional<QRectF>()> characterFrame, int releaseMs, QObject* parent)
    : QObject(parent)
    , m_makePopup(std::move(makePopup))
    , m_characterFrame(std::move(characterFrame))
    , m_window([this] { return makeWindow(); }, releaseMs)
{
}

void CharacterPopupWindow::hide()
{
    if (m_window.existing())
        m_window.existing()->hide();
}

void CharacterPopupWindow::toggle()
{
    if (isVisible()) {
        hide();
        return;
    }
    // The close callback holds a QPointer, so a call made after this object is destroyed does
    // nothing.
    if (!m_popup)
        m_popup = m_makePopup(
            [self = QPointer<CharacterPopupWindow>(this)] {
                if (self)
                    self->hide();
            },
            this);
    PopupWindow& window = m_window.get();
    window.showAt(placement(window));
}

void CharacterPopupWindow::keepBesideCharacter()
{
    if (isVisible())
        m_window.existing()->setGeometry(placement(*m_window.existing()));
}

QRect CharacterPopupWindow::placement(const PopupWindow& window) const
{
    const std::optional<QRectF> character = m_characterFrame();
    const std::optional<QRectF> visible = character ? ScreenCoordinates::visibleFrameOf(*character) : std::nullopt;
    if (character && visible)
        return ScreenCoordinates::toQt(WindowGeometry::popupFrame(*character, *visible)).toRect();
    // With no character, or no screen under it, the window stays where it was, or gets the popup
    // size at the origin if it has never been placed.
    return window.geometry().isValid() ? window.geometry() : QRect(0, 0, int(WindowGeometry::popupWidth), int(WindowGeometry::popupHeight));
}

std::unique_ptr<PopupWindow> CharacterPopupWindow::makeWindow()
{
    auto window = std::make_unique<PopupWindow>(20);
    window->setTitle(QStringLiteral("Flumbo Zomps"));
    window->setInitialProperties({{QStringLiteral("popup"), QVariant::fromValue(m_popup)}});
    ViewSource::load(*window, QStringLiteral("Popup/CharacterPopupView.qml"), QStringLiteral("the character popup"));
    window->resize(int(WindowGeometry::popupWidth), int(WindowGeometry::popupHeight));
    // It goes when another window takes the focus.
    connect(window.get(), &PopupWindow::resignedKey, this, &CharacterPopupWindow::hide);
    return window;
}
