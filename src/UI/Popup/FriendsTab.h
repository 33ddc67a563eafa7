#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PlayerNameManager;
class Random;
class RealtimeManager;

// The popup's friends tab (FriendsTabContent.qml draws it): the display name editor and the room
// box. The room itself lives in the manager, so the tab keeps only what is being typed or awaited.
class FriendsTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popup")
    Q_PROPERTY(QString roomCode READ roomCode WRITE setRoomCode NOTIFY changed)
    Q_PROPERTY(bool isJoining READ isJoining NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool isEditingName READ isEditingName NOTIFY changed)
    Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY changed)
    Q_PROPERTY(QString currentPlayerName READ currentPlayerName NOTIFY changed)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY roomChanged)
    Q_PROPERTY(QString currentRoomCode READ currentRoomCode NOTIFY roomChanged)
    // Whether the room can be shared by a link (its code is one the application makes).
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY roomChanged)
    // An invitation to another room that arrived while in one: the tab asks before leaving.
    Q_PROPERTY(QString invitedRoomCode READ invitedRoomCode NOTIFY changed)

public:
    FriendsTab(RealtimeManager& realtime, PlayerNameManager& names, Random& random, std::function<void(const QString&)> copyText,
        QObject* parent = nullptr);

    QString roomCode() const { return m_roomCode; }
    void setRoomCode(const QString& code);
    bool isJoining() const { return m_isJoining; }
    QString errorMessage() const { return m_errorMessage; }
    bool isEditingName() const { return m_isEditingName; }
    QString newName() const { return m_newName; }
    void setNewName(const QString& name);
    QString currentPlayerName() const { return m_currentPlayerName; }
    bool isConnected() const;
    QString currentRoomCode() const;
    bool canInvite() const;

    // The tab is shown again: the name is read afresh (making one when there is none).
    Q_INVOKABLE void reloadName();
    Q_INVOKABLE void startEditingName();
    // Stores a non-empty name; always ends editing.
    Q_INVOKABLE void saveName();
    Q_INVOKABLE void join();
    Q_INVOKABLE void create();
    Q_INVOKABLE void leave();
    // Puts the room's invite link on the clipboard while in a room.
    Q_INVOKABLE void copyInviteLink();
    QString invitedRoomCode() const { return m_invitedRoomCode; }
    // An invitation arrived while in a room: held until the player answers.
    void offerInvite(const QString& code);
    // Leaves the current room for the invited one; or stays, forgetting the invitation.
    Q_INVOKABLE void acceptInvite();
    Q_INVOKABLE void declineInvite();

Q_SIGNALS:
    void changed();
    void roomChanged();

private:
    static QCoro::Task<void> joinRoom(QPointer<FriendsTab> self, QString code);

    RealtimeManager& m_realtime;
    PlayerNameManager& m_names;
    Random& m_random;
    std::function<void(const QString&)> m_copyText;
    QString m_roomCode;
    QString m_invitedRoomCode;
    bool m_isJoining = false;
    QString m_errorMessage;
    bool m_isEditingName = false;
    QString m_newName;
    QString m_currentPlayerName;
};
