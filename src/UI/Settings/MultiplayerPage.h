#pragma once

#include "UI/Popup/RoomSession.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PlayerNameManager;
class Preferences;
class RealtimeManager;

// The settings window's room page (MultiplayerView.qml draws it): the display name, creating and
// joining a room by its four-character code (its RoomSession), and, once in a room, its players.
class MultiplayerPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")
    Q_PROPERTY(QString playerName READ playerName WRITE setPlayerName NOTIFY nameChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY nameChanged)
    Q_PROPERTY(bool isEditingName READ isEditingName NOTIFY nameChanged)
    Q_PROPERTY(RoomSession* room READ room CONSTANT)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // One map per member: id, name, skin, isLocal and the last tap as letters ("L", "R", "LR").
    Q_PROPERTY(QVariantList players READ players NOTIFY playersChanged)

public:
    MultiplayerPage(RealtimeManager& realtime, PlayerNameManager& names, Preferences& preferences,
        std::function<void(const QString&)> copyText, QObject* parent = nullptr);

    QString playerName() const;
    // Every keystroke of the name field is stored as it is typed.
    void setPlayerName(const QString& name);
    QString displayName() const;
    bool isEditingName() const { return m_isEditingName; }
    RoomSession* room() const { return m_room; }
    // A whole code typed and no attempt under way.
    bool canJoin() const { return m_room->codeInput().size() == 4 && !m_room->isBusy(); }
    // "Failed to join room: " or "Failed to create room: " and why; empty otherwise.
    QString errorMessage() const;
    QVariantList players() const;

    // The page is shown: with no stored name, one is made and stored.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void startEditingName();
    Q_INVOKABLE void stopEditingName();
    Q_INVOKABLE void rollName();

Q_SIGNALS:
    void nameChanged();
    void changed();
    void playersChanged();

private:
    RealtimeManager& m_realtime;
    PlayerNameManager& m_names;
    Preferences& m_preferences;
    RoomSession* m_room;
    bool m_isEditingName = false;
};
