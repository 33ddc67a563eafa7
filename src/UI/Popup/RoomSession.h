#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class RealtimeManager;

// Joining, creating and leaving a room as a screen offers it: the code being typed, the attempt
// under way and why the last one failed, the room's code and invite link, and an invitation to
// another room held until the player answers. The room itself lives in the manager. The popup's
// friends tab and the settings window's room page each show one, in their own words.
class RoomSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a screen")
    Q_PROPERTY(QString codeInput READ codeInput WRITE setCodeInput NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool isInRoom READ isInRoom NOTIFY roomChanged)
    Q_PROPERTY(QString currentRoomCode READ currentRoomCode NOTIFY roomChanged)
    // Whether the room can be shared by a link (its code is one the application makes).
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY roomChanged)
    Q_PROPERTY(QString invitedRoomCode READ invitedRoomCode NOTIFY changed)

public:
    enum class Attempt { none, join, create };

    RoomSession(RealtimeManager& realtime, std::function<void(const QString&)> copyText, QObject* parent = nullptr);

    QString codeInput() const { return m_codeInput; }
    void setCodeInput(const QString& code);
    bool isBusy() const { return m_isBusy; }
    bool isInRoom() const;
    QString currentRoomCode() const;
    bool canInvite() const;
    QString invitedRoomCode() const { return m_invitedRoomCode; }
    // Why the last attempt failed, in the manager's words; empty when it did not.
    QString failure() const { return m_failure; }
    Attempt lastAttempt() const { return m_lastAttempt; }

    // The room of the code typed (upper-cased); the input is emptied once in it.
    Q_INVOKABLE void join();
    // A room under a new code the application makes.
    Q_INVOKABLE void create();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void copyInviteLink();
    // An invitation arrived while in a room: held until the player answers.
    void offerInvite(const QString& code);
    // Leaves the current room for the invited one; or stays, forgetting the invitation.
    Q_INVOKABLE void acceptInvite();
    Q_INVOKABLE void declineInvite();

Q_SIGNALS:
    void changed();
    void roomChanged();

private:
    void start(Attempt attempt, const QString& code);
    static QCoro::Task<void> joinRoom(QPointer<RoomSession> self, QString code);

    RealtimeManager& m_realtime;
    std::function<void(const QString&)> m_copyText;
    QString m_codeInput;
    QString m_invitedRoomCode;
    bool m_isBusy = false;
    Attempt m_lastAttempt = Attempt::none;
    QString m_failure;
};
