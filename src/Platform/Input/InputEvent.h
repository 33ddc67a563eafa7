#pragma once

#include <QPoint>
#include <optional>

// One observed press anywhere on the desktop. Which key was pressed is never recorded.
struct InputEvent {
    enum class Kind { keyDown, leftMouseDown, rightMouseDown };
    Kind kind = Kind::keyDown;
    std::optional<QPoint> globalPosition; // for mouse presses, when known
};
