#pragma once

#include "UI/Popup/RoomSession.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PlayerNameManager;
class RealtimeManager;

// The popup's friends tab (FriendsTabContent.qml draws it): the display name editor and the room
// box (its RoomSession). The tab keeps only the name being typed and its own wording.
class FriendsTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popup")
    Q_PROPERTY(RoomSession* room READ room CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool isEditingName READ isEditingName NOTIFY changed)
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY changed)
    Q_PROPERTY(QString currentPlayerName READ currentPlayerName NOTIFY changed)

public:
    FriendsTab(
        RealtimeManager& realtime, PlayerNameManager& names, std::function<void(const QString&)> copyText, QObject* parent = nullptr);

    RoomSession* room() const { return m_room; }
    // "Failed to join room" after a failed attempt (the manager logs the reason); empty otherwise.
    QString errorMessage() const;
    bool isEditingName() const { return m_isEditingName; }
    QString newName() const { return m_newName; }
    void setNewName(const QString& name);
    QString currentPlayerName() const { return m_currentPlayerName; }

    // The tab is shown again: the name is read afresh (making one when there is none).
    Q_INVOKABLE void reloadName();
    Q_INVOKABLE void startEditingName();
    // Stores a non-empty name; always ends editing.
    Q_INVOKABLE void saveName();

Q_SIGNALS:
    void changed();

private:
    PlayerNameManager& m_names;
    RoomSession* m_room;
    bool m_isEditingName = false;
    QString m_newName;
    QString m_currentPlayerName;
};
