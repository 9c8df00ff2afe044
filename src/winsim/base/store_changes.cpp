#include "internal/store_changes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/store_changes.h"

namespace winsim::internal {
namespace {

constexpr std::uint64_t kBegun = std::uint64_t{1} << 32;
constexpr std::uint64_t kEnded = 1;

// The word of the current machine, mapped once per machine root. A view of an earlier root stays
// mapped (one page each) so that a caller still holding its address never touches freed memory.
class CountView {
 public:
  static CountView& Get() {
    static auto* view = new CountView;
    return *view;
  }

  std::uint64_t* Word() {
    const MachineProfile* machine = &CurrentProfile();
    Mapped* now = mapped_.load(std::memory_order_acquire);
    if (now && now->machine == machine) return now->word;
    std::lock_guard guard(lock_);
    now = mapped_.load(std::memory_order_relaxed);
    if (now && now->machine == machine) return now->word;
    Mapped* made = views_.emplace_back(std::make_unique<Mapped>(Mapped{machine, Map()})).get();
    mapped_.store(made, std::memory_order_release);
    return made->word;
  }

 private:
  struct Mapped {
    const MachineProfile* machine;
    std::uint64_t* word;  // null when the machine has no count
  };

  static std::uint64_t* Map() {
    const std::filesystem::path root = MachineRoot();
    if (root.empty()) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(root / "objects", ec);
    const std::filesystem::path file = root / "objects" / "store_changes";
    if (!std::filesystem::exists(file, ec)) Make(file);
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* view = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(sizeof(std::uint64_t)))
      view = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return view == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(view);
  }

  // A new machine's count starts settled at a value of its own, so a caller that kept a count of
  // an earlier machine in this process does not take the new one's for it. The file appears whole:
  // written aside and linked into place, where a maker that comes second finds the first's.
  static void Make(const std::filesystem::path& file) {
    const std::uint32_t start = std::random_device{}();
    const std::uint64_t word = std::uint64_t{start} << 32 | start;
    const std::filesystem::path aside = file.string() + "." + std::to_string(getpid());
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // Every user's processes write it; the maker's umask does not narrow that.
    const bool written = fchmod(fd, 0666) == 0 && write(fd, &word, sizeof word) == static_cast<ssize_t>(sizeof word);
    close(fd);
    if (written) {
      // A name already taken leaves the other maker's count in place, which serves as well.
      [[maybe_unused]] const int linked = link(aside.c_str(), file.c_str());
    }
    unlink(aside.c_str());
  }

  std::mutex lock_;
  std::deque<std::unique_ptr<Mapped>> views_;  // every root's, the current one last
  std::atomic<Mapped*> mapped_{nullptr};
};

}  // namespace

StoreWrite::StoreWrite() : word_(CountView::Get().Word()) {
  if (word_) std::atomic_ref(*word_).fetch_add(kBegun);
}

StoreWrite::~StoreWrite() {
  if (word_) std::atomic_ref(*word_).fetch_add(kEnded);
}

std::optional<std::uint64_t> SettledStoreChangeCount() {
  std::uint64_t* word = CountView::Get().Word();
  if (!word) return std::nullopt;
  const std::uint64_t count = std::atomic_ref(*word).load();
  if ((count >> 32) != (count & 0xFFFFFFFFu)) return std::nullopt;
  return count;
}

}  // namespace winsim::internal

BOOL WINAPI GetStoreChangeCount(ULONGLONG* count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto settled = winsim::internal::SettledStoreChangeCount();
  if (!settled) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  *count = *settled;
  return TRUE;
}
