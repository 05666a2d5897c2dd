// Opening and closing the display: the backend chosen by the environment.
#pragma once
#include <string>

namespace platform {

// Opens the display: "" on success, else the reason it could not be opened.
std::string open_display();
// Closes the display and releases the backend.
void close_display();

}  // namespace platform
