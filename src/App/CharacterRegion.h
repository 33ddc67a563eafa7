#pragma once

#include <QPointF>
#include <QRegion>

class CharacterSprite;

// Where a character window takes presses: the opaque pixels of the sprite's current frame as the
// view draws them around centre (window coordinates); its box when it shows no frame.
namespace CharacterRegion {
QRegion of(const CharacterSprite& sprite, QPointF centre, double devicePixelRatio);
}
