// Mutexes: owned by one thread at a time, recursively; a named one is one object for every
// process on the machine through its lock file. An owner that ends without releasing leaves the
// mutex abandoned, and the next waiter learns it from WAIT_ABANDONED. Every open of a named one
// by name, CreateMutexW's included, passes the check of the DACL it was made with.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/security.h"
#include "sync/lock_file.h"
#include "sync/named_objects.h"
#include "winsim/errors.h"
#include "winsim/sync.h"

namespace winsim::internal {
namespace {

// The mutex rights generic ones stand for.
constexpr DWORD kMutantQueryState = 0x0001;
GENERIC_MAPPING kMutexMapping{STANDARD_RIGHTS_READ | kMutantQueryState, STANDARD_RIGHTS_WRITE,
                              STANDARD_RIGHTS_EXECUTE | SYNCHRONIZE, MUTEX_ALL_ACCESS};

class Mutex;

// The mutexes the calling thread owns; when the thread ends they become abandoned.
struct OwnedByThread {
  struct Owned {
    const Mutex* mutex;  // told apart by address, without taking a reference
    std::weak_ptr<Mutex> held;
  };
  std::vector<Owned> mutexes;
  ~OwnedByThread();
};
thread_local OwnedByThread t_owned;

class Mutex final : public Waitable, public std::enable_shared_from_this<Mutex> {
 public:
  explicit Mutex(std::u16string key) : key_(std::move(key)) {}
  ~Mutex() override {
    if (!key_.empty()) ForgetNamedObject(key_);
  }
  ObjectKind Kind() const override { return ObjectKind::Mutex; }
  ObjectLockFile& file() { return file_; }
  // The self-relative descriptor of a named mutex; empty when it has no security (no machine).
  std::vector<BYTE>& descriptor() { return descriptor_; }

  TakeResult TryTake(DWORD thread) override {
    ForgetForeignOwner();
    if (owner_ == thread) {
      ++count_;
      return TakeResult::Taken;
    }
    if (owner_ != 0) return TakeResult::NotSignalled;
    bool file_abandoned = false;
    if (file_.IsOpen() && !file_.TryOwn(file_abandoned)) return TakeResult::NotSignalled;
    owner_ = thread;
    owner_process_ = CurrentProcess();
    count_ = 1;
    t_owned.mutexes.push_back({this, weak_from_this()});
    bool abandoned = abandoned_ || file_abandoned;
    abandoned_ = false;
    return abandoned ? TakeResult::Abandoned : TakeResult::Taken;
  }

  bool IsSignalled(DWORD thread) override {
    ForgetForeignOwner();
    if (owner_ == thread) return true;
    return owner_ == 0 && !(file_.IsOpen() && file_.OwnedElsewhere());
  }

  void Untake(DWORD thread) override { Release(thread); }
  bool NeedsPolling() const override { return file_.IsOpen(); }

  // False when `thread` does not own the mutex.
  bool Release(DWORD thread) {
    ForgetForeignOwner();
    if (owner_ != thread || owner_ == 0) return false;
    if (--count_ == 0) Free(true);
    return true;
  }

  // The owning thread ended: the next taker hears that the mutex was abandoned.
  void Abandon(DWORD thread) {
    if (owner_ != thread) return;
    abandoned_ = true;
    Free(false);
  }

 private:
  // A process made by fork() has a copy of its parent's mutexes, owners included; none of those
  // threads runs in it, so for it the mutex is owned by none of its threads (the lock file still
  // says whether the parent holds it).
  void ForgetForeignOwner() {
    if (owner_ != 0 && owner_process_ != CurrentProcess()) {
      owner_ = 0;
      count_ = 0;
    }
  }

  void Free(bool clean) {
    owner_ = 0;
    count_ = 0;
    if (file_.IsOpen()) file_.Disown(clean);
    auto& list = t_owned.mutexes;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const OwnedByThread::Owned& m) { return m.mutex == this || m.held.expired(); }),
               list.end());
    WakeWaiters();
  }

  std::u16string key_;
  ObjectLockFile file_;
  std::vector<BYTE> descriptor_;
  DWORD owner_ = 0;
  pid_t owner_process_ = 0;
  DWORD count_ = 0;
  bool abandoned_ = false;
};

OwnedByThread::~OwnedByThread() {
  const DWORD thread = CurrentThreadId();
  std::lock_guard guard(DispatcherLock());
  auto mutexes = std::move(this->mutexes);
  for (auto& owned : mutexes)
    if (auto mutex = owned.held.lock()) mutex->Abandon(thread);
}

// Opens the named mutex for `access`, making it when `create` with the security of
// `attributes`: the object, and whether it existed.
std::shared_ptr<Mutex> OpenNamed(const std::u16string& key, bool create, const SECURITY_ATTRIBUTES* attributes,
                                 DWORD access, bool& existed) {
  existed = true;
  auto found = FindNamedObject(key);
  auto mutex = std::dynamic_pointer_cast<Mutex>(found);
  if (found && !mutex) {
    SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
    return nullptr;
  }
  if (!mutex) {
    mutex = std::make_shared<Mutex>(key);
    std::filesystem::path path = ObjectLockPath(key, "mutex");
    existed = false;
    if (path.empty() && !create) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (!path.empty()) {
      if (create) mutex->descriptor() = NewObjectDescriptor(attributes, MUTEX_ALL_ACCESS);
      if (!mutex->file().Open(path, !create, existed, mutex->descriptor())) return nullptr;
    }
  }
  // The creator of a new object gets every right; everyone else only what its DACL grants.
  if (existed && !CallerMayOpen(mutex->descriptor(), access, kMutexMapping)) return nullptr;
  AddNamedObject(key, mutex);
  return mutex;
}

}  // namespace
}  // namespace winsim::internal

using winsim::internal::Mutex;

WINSIM_API HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName) {
  if (winsim::internal::FailNow("CreateMutexW")) return nullptr;
  auto name = winsim::internal::ParseObjectName(lpName);
  if (name.error) {
    SetLastError(name.error);
    return nullptr;
  }
  std::shared_ptr<Mutex> mutex;
  bool existed = false;
  {
    // Looking up and creating under one lock keeps two threads from making the name twice.
    std::lock_guard guard(winsim::internal::DispatcherLock());
    if (name.named) {
      // Opening an existing mutex through its creation call asks for every right.
      mutex = winsim::internal::OpenNamed(name.key, true, lpMutexAttributes, MUTEX_ALL_ACCESS, existed);
      if (!mutex) return nullptr;
    } else {
      mutex = std::make_shared<Mutex>(std::u16string());
    }
    // Only the creator can ask for initial ownership; an opener's request is ignored.
    if (bInitialOwner && !existed) mutex->TryTake(winsim::internal::CurrentThreadId());
  }
  if (name.named && !existed) winsim::internal::RecordObjectSecurity(name.key, lpMutexAttributes);
  HANDLE handle = winsim::internal::InsertHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

WINSIM_API HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
  if (!lpName) return CreateMutexW(lpMutexAttributes, bInitialOwner, nullptr);
  std::u16string wide = winsim::internal::AnsiToWide(lpName);
  return CreateMutexW(lpMutexAttributes, bInitialOwner, wide.c_str());
}

WINSIM_API HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
  auto name = winsim::internal::ParseObjectName(lpName);
  if (!name.named) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (name.error) {
    SetLastError(name.error);
    return nullptr;
  }
  std::shared_ptr<Mutex> mutex;
  {
    std::lock_guard guard(winsim::internal::DispatcherLock());
    bool existed = false;
    mutex = winsim::internal::OpenNamed(name.key, false, nullptr, dwDesiredAccess, existed);
    if (!mutex) return nullptr;
  }
  return winsim::internal::InsertHandle(mutex);
}

WINSIM_API BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  auto mutex = winsim::internal::LookupHandleAs<Mutex>(hMutex);
  if (!mutex) return FALSE;
  std::lock_guard guard(winsim::internal::DispatcherLock());
  if (!mutex->Release(winsim::internal::CurrentThreadId())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
