#pragma once

#include "App/PopupWindow.h"
#include "App/ScreenWindow.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <optional>

class CharacterPopup;

// The popup beside the character (the pill opens it) and the popup's state, which outlives the
// window: the selected tab, an opened box.
class CharacterPopupWindow : public QObject {
    Q_OBJECT
public:
    // makePopup: the popup's state with what closes the window and the parent, made at the first
    // open; characterFrame: where the character's window is, if it exists.
    CharacterPopupWindow(std::function<CharacterPopup*(std::function<void()>, QObject*)> makePopup,
        std::function<std::optional<QRectF>()> characterFrame, int releaseMs, QObject* parent = nullptr);

    // Shows it beside the character, or hides it.
    void toggle();
    void hide();
    // After the screens changed: the open popup moves beside the character again.
    void keepBesideCharacter();
    bool isVisible() const { return m_window.isVisible(); }
    PopupWindow* window() const { return m_window.existing(); }
    // Null before the first open.
    CharacterPopup* popup() const { return m_popup; }
    void setReleaseDelay(int ms) { m_window.setReleaseDelay(ms); }

private:
    std::unique_ptr<PopupWindow> makeWindow();
    // Beside the character, on the character's screen (where it was without a character).
    QRect placement(const PopupWindow& window) const;

    std::function<CharacterPopup*(std::function<void()>, QObject*)> m_makePopup;
    std::function<std::optional<QRectF>()> m_characterFrame;
    CharacterPopup* m_popup = nullptr;
    ScreenWindow<PopupWindow> m_window;
};
