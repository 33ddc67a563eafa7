#pragma once

#include "Models/SkinRemoteURLs.h"
#include "Models/WumpetsEvent.h"

#include <optional>

// A member of the current room as this application sees it; its id is its identity.
struct RoomPlayer {
    QString id;
    QString name;
    QString skin;
    std::optional<SkinRemoteURLs> skinURLs;
    std::optional<QString> hatURL;
    WumpetsEvent lastEvent = WumpetsEvent::idle;

    friend bool operator==(const RoomPlayer& a, const RoomPlayer& b) { return a.id == b.id; }

    // A name as a peer sent it, made one line for the screens: control characters and line or
    // paragraph separators become spaces.
    static QString oneLine(QString name)
    {
        for (QChar& c : name) {
            if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
                c = QLatin1Char(' ');
        }
        return name;
    }
};
