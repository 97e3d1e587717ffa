#include "runtime/random.h"

#include <fcntl.h>
#include <unistd.h>

#include "runtime/log.h"

namespace {

constexpr char kRandomDevice[] = "/dev/urandom";

// An open descriptor, closed when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

extern "C" {

uint32_t IZavDashPb_get_random_number(void* buf, uint32_t len) {
  const Descriptor device(open(kRandomDevice, O_RDONLY | O_CLOEXEC));
  if (device.get() < 0) {
    DASH_LOG_ERROR("failed to open /dev/urandom");
    return 0;
  }
  const ssize_t read_bytes = read(device.get(), buf, len);
  if (read_bytes < 0 || static_cast<size_t>(read_bytes) != len) {
    DASH_LOG_ERROR("failed to get random number from /dev/urandom");
    return 0;
  }
  return 1;
}
}
