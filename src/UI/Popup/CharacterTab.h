#pragma once

#include "UI/Popup/SkinChooser.h"

#include <QCoroTask>
#include <QPointer>

// The popup's character tab (CharacterTabContent.qml draws it): every known skin as a cell, the
// owned ones pickable, a cloud skin's frames fetched on demand, the catalogue refreshed on request,
// and the three bonk tiers.
class CharacterTab : public SkinChooser {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popup")
    // The cells of every skin the player may pick: shipped, built-in, custom and cloud, in that order.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(bool isRefreshingCloudSkins READ isRefreshingCloudSkins NOTIFY busyChanged)
    Q_PROPERTY(bool isDownloadingSkin READ isDownloadingSkin NOTIFY busyChanged)

public:
    explicit CharacterTab(Services services, QObject* parent = nullptr);

    QVariantList cells() const { return m_cells; }
    bool isRefreshingCloudSkins() const { return m_isRefreshingCloudSkins; }
    bool isDownloadingSkin() const { return m_isDownloadingSkin; }

    // A click on a cell: picks an owned skin, fetching a cloud skin's frames first.
    Q_INVOKABLE void selectSkin(const QString& id);
    Q_INVOKABLE void refreshCloudSkins();

Q_SIGNALS:
    void busyChanged();

protected:
    void updateCells() override;

private:
    static QCoro::Task<void> download(QPointer<CharacterTab> self, QString id, QString name);
    static QCoro::Task<void> refresh(QPointer<CharacterTab> self);
    void pick(const QString& name);

    QVariantList m_cells;
    bool m_isRefreshingCloudSkins = false;
    bool m_isDownloadingSkin = false;
};
