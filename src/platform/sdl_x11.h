// SPDX-License-Identifier: GPL-2.0-or-later
// What the X server says of the SDL window where SDL's own idea can be wrong, and what to do when it goes away.
#pragma once

struct SDL_Window;

namespace platform::sdl {

// Narrows w x h to the size the X server gives the window. Without a window
// manager a request for full screen is never granted, yet SDL draws for the
// desktop's size and the window shows only the top left of it. Unchanged on
// another video driver.
void shown_size(SDL_Window* window, int& w, int& h);

// True when the window is on an X server with no window manager running, so
// that nobody grants a request for full screen: the window must cover the
// screen by itself. False on another video driver.
bool no_window_manager(SDL_Window* window);

// From now on, losing the X server's connection (a logout, a server that
// crashed or was stopped, a dropped forwarded display) ends the program at
// once: a line on standard error, the open print job abandoned (its command
// ended, no document written), exit status 1, and no further call into SDL or
// Xlib. Nothing on another video driver.
void end_with_the_display();

}  // namespace platform::sdl
