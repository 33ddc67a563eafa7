#!/usr/bin/python3
"""Finds a control of the running application by its accessible name, as a screen reader does.

  atspi.py APP NAME [TIMEOUT]          prints the centre of the first showing control so named ("x y")
  atspi.py APP NAME TIMEOUT --enabled  prints "enabled" or "disabled", as a screen reader announces it

Exits 1 when no such control shows within TIMEOUT seconds (default 10)."""
import sys
import time

import pyatspi


def find(node, name, depth=0):
    if node is None or depth > 60:
        return None
    try:
        if node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
            return node
        for child in node:
            found = find(child, name, depth + 1)
            if found is not None:
                return found
    except Exception:  # a node that went away while we walked the tree
        return None
    return None


def main():
    app_name, name = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 10)
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == app_name:
                control = find(app, name)
                if control is not None and "--enabled" in sys.argv[4:]:
                    print("enabled" if control.getState().contains(pyatspi.STATE_ENABLED) else "disabled")
                    return 0
                if control is not None:
                    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    print(box.x + box.width // 2, box.y + box.height // 2)
                    return 0
        time.sleep(0.2)
    print(f"no control named {name!r} shows in {app_name}", file=sys.stderr)
    return 1


sys.exit(main())
