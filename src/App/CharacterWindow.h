#pragma once

#include "App/FloatingWindow.h"

class CharacterScene;
class NotificationCenter;
class Preferences;
class RewardManager;
class SkinManager;

// The player's own character window: the scene, the resize grip, presses taken only on what is
// drawn, and its place and size remembered in the preferences.
class CharacterWindow : public FloatingWindow {
    Q_OBJECT
public:
    struct Services {
        RewardManager& rewards;
        SkinManager& skins;
        Preferences& preferences;
        NotificationCenter& notifications;
        QString resourceDir;
    };
    CharacterWindow(const QRectF& frame, Services services);

    CharacterScene* scene() const { return m_scene; }
    // Stores where the window is, for the next start.
    void rememberPlace(const QRectF& frame);

private:
    // Presses land on the character's opaque pixels, the pill and the grip; everywhere else they
    // go through to the windows below.
    void updateClickableRegion();

    Services m_services;
    CharacterScene* m_scene;
};
