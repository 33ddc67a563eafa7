#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PlayerNameManager;
class Preferences;
class RealtimeManager;

// The settings window's room page (MultiplayerView.qml draws it): the display name, creating and
// joining a room by its four-character code, and, once in a room, its code and its players.
class MultiplayerPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")
    Q_PROPERTY(QString playerName READ playerName WRITE setPlayerName NOTIFY nameChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY nameChanged)
    Q_PROPERTY(bool isEditingName READ isEditingName NOTIFY nameChanged)
    Q_PROPERTY(QString roomCodeInput READ roomCodeInput WRITE setRoomCodeInput NOTIFY changed)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool isInRoom READ isInRoom NOTIFY roomChanged)
    Q_PROPERTY(QString currentRoomCode READ currentRoomCode NOTIFY roomChanged)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY roomChanged)
    // One map per member: id, name, skin, isLocal and the last tap as letters ("L", "R", "LR").
    Q_PROPERTY(QVariantList players READ players NOTIFY roomChanged)

public:
    MultiplayerPage(RealtimeManager& realtime, PlayerNameManager& names, Preferences& preferences,
        std::function<void(const QString&)> copyText, QObject* parent = nullptr);

    QString playerName() const;
    // Every keystroke of the name field is stored as it is typed.
    void setPlayerName(const QString& name);
    QString displayName() const;
    bool isEditingName() const { return m_isEditingName; }
    QString roomCodeInput() const { return m_roomCodeInput; }
    void setRoomCodeInput(const QString& code);
    bool canJoin() const { return m_roomCodeInput.size() == 4 && !m_isLoading; }
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    bool isInRoom() const;
    QString currentRoomCode() const;
    // Whether the room can be shared by a link (its code is one the application makes).
    bool canInvite() const;
    QVariantList players() const;

    // The page is shown: with no stored name, one is made and stored.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void startEditingName();
    Q_INVOKABLE void stopEditingName();
    Q_INVOKABLE void rollName();
    Q_INVOKABLE void create();
    Q_INVOKABLE void join();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void copyInviteLink();

Q_SIGNALS:
    void nameChanged();
    void changed();
    void roomChanged();

private:
    static QCoro::Task<void> joinRoom(QPointer<MultiplayerPage> self, QString code, QString failurePrefix, bool clearInput);
    void setLoading(bool loading, const QString& error = {});

    RealtimeManager& m_realtime;
    PlayerNameManager& m_names;
    Preferences& m_preferences;
    std::function<void(const QString&)> m_copyText;
    bool m_isEditingName = false;
    QString m_roomCodeInput;
    bool m_isLoading = false;
    QString m_errorMessage;
};
