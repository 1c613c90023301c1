#pragma once

// Whether a window can be shown: a platform plugin that draws on a display
// (not Qt's offscreen or minimal one) and a window system to draw on.
bool displayAvailable();

// Platform code: display_unix.cpp (an X or Wayland display named in the
// environment), display_win.cpp (the desktop is always there).
bool windowSystemPresent();
