// What the WebAssembly build's C library lacks of the file calls the platform layer makes.
#include <fcntl.h>

#include <cerrno>

// emscripten declares fallocate but has none; the in-place save reserves its
// room with it, which posix_fallocate does the same way for mode 0.
extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) {
  if (mode != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (const int error = posix_fallocate(fd, offset, length); error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}
