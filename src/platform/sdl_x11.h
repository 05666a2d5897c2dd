// What the X server says of the SDL window, where SDL's own idea can be wrong.
#pragma once

struct SDL_Window;

namespace platform::sdl {

// Narrows w x h to the size the X server gives the window. Without a window
// manager a request for full screen is never granted, yet SDL draws for the
// desktop's size and the window shows only the top left of it. Unchanged on
// another video driver.
void shown_size(SDL_Window* window, int& w, int& h);

}  // namespace platform::sdl
