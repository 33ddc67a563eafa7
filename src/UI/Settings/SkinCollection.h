#pragma once

#include "UI/Popup/SkinChooser.h"

// The settings window's character page (drawn by SettingsView.qml): the skins in three sections,
// the shipped ones with the catalogue, built-in, and the player's own, picked without any download
// (the character fetches what it lacks).
class SkinCollection : public SkinChooser {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")
    Q_PROPERTY(QVariantList cloudCells READ cloudCells NOTIFY cellsChanged)
    Q_PROPERTY(QVariantList builtInCells READ builtInCells NOTIFY cellsChanged)
    Q_PROPERTY(QVariantList customCells READ customCells NOTIFY cellsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY cellsChanged)

public:
    explicit SkinCollection(Services services, QObject* parent = nullptr);

    QVariantList cloudCells() const;
    QVariantList builtInCells() const;
    QVariantList customCells() const;
    bool isEmpty() const { return m_allSkins.isEmpty(); }

    // A click on an owned skin's card chooses it.
    Q_INVOKABLE void select(const QString& id);
};
