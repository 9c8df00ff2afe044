// Processes. A program is either a test program registered by name (run on a thread of this
// process) or a real host program named by its full Windows path, started with posix_spawn from
// an argument list (no shell ever reads the command line). Each request is recorded for tests.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "internal/change_watch.h"
#include "internal/faults.h"
#include "internal/paths.h"
#include "internal/unicode.h"
#include "sync/dispatcher.h"
#include "winsim/errors.h"
#include "winsim/process.h"
#include "winsim/testing_kernel.h"

// POSIX leaves the declaration of environ to the program. SpawnHost passes it on, so a host
// program inherits this process's environment.
extern char** environ;

namespace winsim::internal {
namespace {

// What the process handle and the thread handle of one started program share.
struct ProcessState {
  // Changes together with exit_code under the dispatcher lock, either on the test program's thread
  // or in Poll.
  bool done = false;
  DWORD exit_code = STILL_ACTIVE;
  pid_t host_pid = 0;  // 0 for a test program

  // With the dispatcher lock held: notices a host program that has ended.
  void Poll() {
    // Once reaped, the pid may be given to another process, so a finished state must not be asked
    // about again.
    if (done || host_pid == 0) return;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so the dispatcher lock is not
    // held until it ends. Success reaps the child and its status can be collected only once, so it
    // has to be kept here.
    if (waitpid(host_pid, &status, WNOHANG) != host_pid) return;
    done = true;
    // A normal exit gives its status, 0 to 255. A child ended by a signal gives 128 plus the
    // signal number, as shells report it: SIGKILL, 9, reads as 137.
    exit_code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : static_cast<DWORD>(128 + WTERMSIG(status));
  }
};

// The waitable behind both handles of a started program. CreateProcessW makes two that differ only
// in kind over one ProcessState, so both become signalled together, and the state lives until both
// objects and a test program's thread have let go of it.
class ProcessObject : public Waitable {
 public:
  ProcessObject(std::shared_ptr<ProcessState> state, ObjectKind kind) : state_(std::move(state)), kind_(kind) {}
  ObjectKind Kind() const override { return kind_; }
  TakeResult TryTake(DWORD thread) override {
    // Taking consumes nothing: an ended program stays signalled, so later waits succeed as well.
    return IsSignalled(thread) ? TakeResult::Taken : TakeResult::NotSignalled;
  }
  bool IsSignalled(DWORD) override {
    state_->Poll();
    return state_->done;
  }
  // A test program's thread calls WakeWaiters when it ends. Nothing does that for a host child, so
  // its waiters have to keep looking.
  bool NeedsPolling() const override { return state_->host_pid != 0; }
  ProcessState& state() { return *state_; }

 private:
  std::shared_ptr<ProcessState> state_;
  ObjectKind kind_;
};

// Guarded by its own lock rather than the dispatcher's. Each function here holds it only briefly
// and runs no program under it.
struct ProcessRegistry {
  std::mutex lock;
  std::vector<std::pair<std::u16string, testing::TestProgram>> programs;
  std::vector<testing::ProcessLaunch> launches;
  DWORD next_id = 0x1000;
};

ProcessRegistry& Processes() {
  // Never freed, so it stays usable while static objects are destroyed, for instance by a detached
  // test program that starts another one.
  static auto* registry = new ProcessRegistry;
  return *registry;
}

bool IsCommandBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Splits a command line as the system's argument parser does: the program name ends at the
// closing quote or the first blank; later arguments honour quotes, and backslashes only
// matter before a quote (2n backslashes give n and a quote that opens or closes, 2n+1 give n
// and a literal quote).
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  std::u16string first;
  if (i < line.size() && line[i] == u'"') {
    // Within the program name a backslash is an ordinary character and cannot escape a quote:
    // "C:\dir\" ends at its second quote and gives C:\dir\.
    for (++i; i < line.size() && line[i] != u'"'; ++i) first.push_back(line[i]);
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !IsCommandBlank(line[i]); ++i) first.push_back(line[i]);
  }
  // Added even when empty, so element 0 exists for any input; CreateProcessW reads it without a
  // check.
  args.push_back(first);
  for (;;) {
    while (i < line.size() && IsCommandBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    // A blank ends the argument only outside quotes, and quotes may open in mid-word: a"b c"d
    // gives the single argument ab cd. A quote left open runs to the end of the line.
    while (i < line.size() && (quoted || !IsCommandBlank(line[i]))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == u'\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == u'"') {
        // With three backslashes, 3 / 2 appends one and the odd one keeps the quote as text. With
        // two, one is appended and the quote switches quoting.
        arg.append(backslashes / 2, u'\\');
        if (backslashes % 2) {
          arg.push_back(u'"');
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, u'\\');
        // Checked again because the backslashes may have run up to the end of the line or to a
        // blank that ends the argument.
        if (i < line.size() && (quoted || !IsCommandBlank(line[i]))) arg.push_back(line[i++]);
      }
    }
    args.push_back(arg);
  }
  return args;
}

testing::TestProgram FindTestProgram(std::u16string_view program) {
  auto& registry = Processes();
  std::lock_guard guard(registry.lock);
  // Searched in order of registration, so the first of several matching names wins.
  for (auto& [name, callback] : registry.programs) {
    // A name registered without a folder answers for that file name in any folder: tool.exe
    // matches C:\a\tool.exe. A name with a folder must equal the whole program path.
    bool bare = LastComponent(name).size() == name.size();
    if (EqualNoCase(bare ? LastComponent(program) : program, name)) return callback;
  }
  return nullptr;
}

// Starts a host program; the errno of posix_spawn, or 0.
int SpawnHost(const std::filesystem::path& host, const std::vector<std::u16string>& args,
              const std::filesystem::path& directory, pid_t& pid) {
  std::vector<std::string> storage;
  // The child's argument 0 is the resolved host path, so the loop below skips the name taken from
  // the command line.
  storage.push_back(host.string());
  for (size_t i = 1; i < args.size(); ++i) storage.push_back(Utf16ToUtf8(args[i]));
  std::vector<char*> argv;
  // Pointers are taken only once storage is complete: a later push_back could move the strings and
  // leave argv dangling.
  for (auto& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder is changed in the child only; this process keeps its own working directory.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  int error = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

DWORD SpawnError(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    default:
      return ERROR_GEN_FAILURE;
  }
}

void Record(testing::ProcessLaunch launch) {
  auto& registry = Processes();
  std::lock_guard guard(registry.lock);
  registry.launches.push_back(std::move(launch));
}

DWORD NextId() {
  auto& registry = Processes();
  std::lock_guard guard(registry.lock);
  DWORD id = registry.next_id;
  registry.next_id += 4;
  return id;
}

// Starts the program; the shared state, or null with `error` set.
std::shared_ptr<ProcessState> Start(const std::u16string& program, const std::u16string& command_line,
                                    const std::u16string& directory, DWORD& error) {
  auto state = std::make_shared<ProcessState>();
  if (auto callback = FindTestProgram(program)) {
    // The thread holds its own copies, because the caller may close both handles and return before
    // the program ends.
    std::thread([state, callback, command_line] {
      // Runs without the dispatcher lock, so the program may itself wait on objects or signal
      // them.
      DWORD code = callback(command_line);
      std::lock_guard guard(DispatcherLock());
      // Code and flag are set under one lock before the wake-up, so a woken thread finds both in
      // place.
      state->exit_code = code;
      state->done = true;
      WakeWaiters();
    }).detach();
    return state;
  }
  // A real program is only ever started from an explicit full path: nothing is searched for.
  bool drive_rooted = program.size() >= 3 && program[1] == u':' && (program[2] == u'\\' || program[2] == u'/') &&
                      ((program[0] >= u'A' && program[0] <= u'Z') || (program[0] >= u'a' && program[0] <= u'z'));
  // C:\x.exe passes, while x.exe, C:x.exe and \\server\share\x.exe stop here.
  if (!drive_rooted) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  ResolvedPath resolved = ResolvePath(program);
  if (resolved.error || !resolved.exists) {
    error = resolved.error ? resolved.error : ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  std::filesystem::path host_directory;
  if (!directory.empty()) {
    // Checked before the start, because a missing folder would otherwise come back from
    // posix_spawn as ENOENT and look like a missing program.
    ResolvedPath dir = ResolvePath(directory);
    if (dir.error || !dir.exists) {
      error = ERROR_DIRECTORY;
      return nullptr;
    }
    host_directory = dir.host;
  }
  int spawn_error = SpawnHost(resolved.host, SplitCommandLine(command_line.empty() ? program : command_line),
                              host_directory, state->host_pid);
  if (spawn_error) {
    error = SpawnError(spawn_error);
    return nullptr;
  }
  return state;
}

}  // namespace
}  // namespace winsim::internal

WINSIM_API HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

WINSIM_API HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

WINSIM_API DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

WINSIM_API DWORD WINAPI GetCurrentThreadId(void) { return winsim::internal::CurrentThreadId(); }

// Every request that passes the argument check is recorded, whether or not it starts. The creation
// flags and the startup fields are only recorded and do not affect the start.
WINSIM_API BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID,
                                      LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation) {
  using namespace winsim::internal;
  if (!lpStartupInfo || !lpProcessInformation || (!lpApplicationName && !lpCommandLine)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  winsim::testing::ProcessLaunch launch;
  launch.application_name = WideView(lpApplicationName);
  launch.command_line = WideView(lpCommandLine);
  launch.current_directory = WideView(lpCurrentDirectory);
  launch.creation_flags = dwCreationFlags;
  launch.startup_flags = lpStartupInfo->dwFlags;
  launch.show_window = lpStartupInfo->wShowWindow;

  // An application name takes precedence. Without one, the command line "C:\a b\x.exe" /q, quotes
  // included, gives C:\a b\x.exe.
  std::u16string program = lpApplicationName ? launch.application_name : SplitCommandLine(launch.command_line)[0];
  EndBatchTrustOnThisThread();
  DWORD error = 0;
  std::shared_ptr<ProcessState> state;
  // An injected fault takes the place of the start: nothing runs, but the launch is still recorded
  // with that error.
  if (auto fault = TakeFault("CreateProcessW"))
    error = *fault;
  else
    state = Start(program, launch.command_line, launch.current_directory, error);
  launch.started = state != nullptr;
  launch.error = error;
  Record(std::move(launch));
  if (!state) {
    SetLastError(error);
    return FALSE;
  }
  lpProcessInformation->hProcess = InsertHandle(std::make_shared<ProcessObject>(state, ObjectKind::Process));
  lpProcessInformation->hThread = InsertHandle(std::make_shared<ProcessObject>(state, ObjectKind::Thread));
  // A host program shows its real pid, a test program an invented one. Thread ids are invented for
  // both.
  lpProcessInformation->dwProcessId = state->host_pid ? static_cast<DWORD>(state->host_pid) : NextId();
  lpProcessInformation->dwThreadId = NextId();
  return TRUE;
}

WINSIM_API BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  using namespace winsim::internal;
  auto process = LookupHandleAs<ProcessObject>(hProcess);
  // The thread handle holds a ProcessObject too, so only the kind tells it from the process
  // handle.
  if (!process || process->Kind() != ObjectKind::Process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpExitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(DispatcherLock());
  // Without this, a host program that ended but was never waited for would still read as
  // STILL_ACTIVE.
  process->state().Poll();
  *lpExitCode = process->state().exit_code;
  return TRUE;
}

namespace winsim::testing {

void RegisterTestProgram(std::u16string_view name, TestProgram program) {
  auto& registry = internal::Processes();
  std::lock_guard guard(registry.lock);
  registry.programs.emplace_back(std::u16string(name), std::move(program));
}

// Programs already running go on, since their threads hold their own copy of the callback.
void ClearTestPrograms() {
  auto& registry = internal::Processes();
  std::lock_guard guard(registry.lock);
  registry.programs.clear();
}

// The copy is made under the lock, so the caller can walk it while other threads start programs.
std::vector<ProcessLaunch> ProcessLaunches() {
  auto& registry = internal::Processes();
  std::lock_guard guard(registry.lock);
  return registry.launches;
}

void ClearProcessLaunches() {
  auto& registry = internal::Processes();
  std::lock_guard guard(registry.lock);
  registry.launches.clear();
}

}  // namespace winsim::testing
