/*
 * Reads a file's identity through stat, judges whether its last change lies far enough before a
 * given moment, and writes whole buffers and modification times to an open descriptor.
 */
#include "internal/store_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace winsim::internal {

bool SettledBefore(const FileIdentity& state, const timespec& started) {
  // The status-change time moves with every change of the contents, and no caller can set it back.
  timespec settled = state.changed;
  // A zero nanosecond part can mean stamps of whole seconds, so it gets a margin of 2 s instead of
  // 50 ms. With the carry, 10.98 s becomes 11.03 s.
  if (settled.tv_nsec) {
    settled.tv_nsec += 50'000'000;
    if (settled.tv_nsec >= 1'000'000'000) {
      settled.tv_nsec -= 1'000'000'000;
      ++settled.tv_sec;
    }
  } else {
    settled.tv_sec += 2;
  }
  return !state.absent &&
         (settled.tv_sec < started.tv_sec || (settled.tv_sec == started.tv_sec && settled.tv_nsec < started.tv_nsec));
}

std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) == 0) return FileIdentity::Of(info);
  // A missing file is a valid answer; nullopt is left for every other stat failure.
  if (errno == ENOENT) return FileIdentity{};
  return std::nullopt;
}

void StampAfter(int fd, const FileIdentity& before) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const bool not_later = now.tv_sec < before.modified.tv_sec ||
                         (now.tv_sec == before.modified.tv_sec && now.tv_nsec <= before.modified.tv_nsec);
  // If the clock has not passed the old stamp, that stamp plus 1 ns is used, so the requested time
  // is strictly later.
  if (!before.absent && not_later) {
    now = before.modified;
    if (++now.tv_nsec == 1000000000) {
      now.tv_nsec = 0;
      ++now.tv_sec;
    }
  }
  const timespec times[2] = {{0, UTIME_OMIT}, now};
  futimens(fd, times);
}

bool WriteAllAt(int fd, const void* bytes, size_t size, off_t at) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, from + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written counts as failure, or the loop could spin forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace winsim::internal
