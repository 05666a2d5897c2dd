// main() of the loan program: the SDL backend installed, then the program's own entry.
#include "platform/display_open.h"
#include "platform/exit.h"
#include "platform/sdl_backend.h"
#include "screens/main_loop.h"

int main(int argc, char** argv) {
  platform::sdl::install();
  int status = 0;
  try {
    status = screens::main(argc, argv);
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  }
  platform::close_display();
  return status;
}
