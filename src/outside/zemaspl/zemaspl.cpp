// The spooler-side job library: receives the job stream of the rendering library and keeps it
// as spooler/jobs/<job id>.zjs in the machine root. Every call is noted in a log that tests and
// tools read through ZemaSplCallLog (the last calls: see call_log.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "../call_log.h"
#include "winsim/export.h"
#include "winsim/machine.h"
#include "winsim/stays_loaded.h"
#include "winsim/win32.h"

// The rendering library loads and frees this library once a job; kept loaded between jobs, a job
// does not pay for mapping it. What it keeps between calls (the open jobs, the bounded call log)
// is as right after a while unloaded as when another reference holds it.
WINSIM_STAYS_LOADED;

namespace {

// The job stream comes in pieces of a few KB, which the file stream would write one by one: they
// are gathered here and go to the file when this much has come, so a page costs a few writes.
constexpr size_t kGathered = 256 * 1024;

struct Job {
  DWORD id = 0;
  std::string gathered;
  std::ofstream file;
  std::uint64_t bytes = 0;
  int pages = 0;
};

struct State {
  std::mutex lock;
  std::map<ULONG_PTR, std::unique_ptr<Job>> jobs;
  ULONG_PTR next_handle = 1;
  standin::CallLog log;
};

// Freed with the library: no call can come after its unload.
State& Shared() {
  static State state;
  return state;
}

void Note(State& state, const std::string& line) { state.log.Note(line); }

Job* Find(State& state, ULONG_PTR handle) {
  auto it = state.jobs.find(handle);
  return it == state.jobs.end() ? nullptr : it->second.get();
}

// Writes what was gathered to the job's file; false when the file refused it.
bool WriteGathered(Job& job) {
  job.file.write(job.gathered.data(), static_cast<std::streamsize>(job.gathered.size()));
  job.gathered.clear();
  return job.file.good();
}

}  // namespace

// Opens the stream of a job; the channel handle, or 0 when the job file cannot be made.
extern "C" WINSIM_API ULONG_PTR WINAPI DrvSplStartDocEx(HANDLE, DWORD job_id) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  auto job = std::make_unique<Job>();
  job->id = job_id;
  const auto folder = winsim::MachineRoot() / "spooler" / "jobs";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  job->file.open(folder / (std::to_string(job_id) + ".zjs"), std::ios::binary | std::ios::trunc);
  if (!job->file) {
    Note(state, "DrvSplStartDocEx job=" + std::to_string(job_id) + " failed");
    return 0;
  }
  const ULONG_PTR handle = state.next_handle++;
  state.jobs[handle] = std::move(job);
  Note(state, "DrvSplStartDocEx job=" + std::to_string(job_id));
  return handle;
}

// Appends bytes to the job's stream; FALSE when the handle is unknown or the file refused them.
extern "C" WINSIM_API BOOL WINAPI DrvSplWritePrinter(ULONG_PTR handle, const void* bytes, DWORD count, DWORD* written) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (written) *written = 0;
  Job* job = Find(state, handle);
  if (!job || (!bytes && count)) return FALSE;
  if (job->gathered.capacity() < kGathered) job->gathered.reserve(kGathered);
  job->gathered.append(static_cast<const char*>(bytes), count);
  if (job->gathered.size() >= kGathered && !WriteGathered(*job)) return FALSE;
  if (!job->file) return FALSE;
  job->bytes += count;
  if (written) *written = count;
  return TRUE;
}

namespace {

// A page call: counts the page at its start and notes the call with the page number.
BOOL PageCall(ULONG_PTR handle, const char* name, int add) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Job* job = Find(state, handle);
  if (job) job->pages += add;
  Note(state, std::string(name) + " page=" + std::to_string(job ? job->pages : 0));
  return job != nullptr;
}

}  // namespace

extern "C" WINSIM_API BOOL WINAPI DrvSplStartPage(ULONG_PTR handle) { return PageCall(handle, "DrvSplStartPage", 1); }

extern "C" WINSIM_API BOOL WINAPI DrvSplEndPage(ULONG_PTR handle) { return PageCall(handle, "DrvSplEndPage", 0); }

extern "C" WINSIM_API BOOL WINAPI DrvSplEndDoc(ULONG_PTR handle) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Job* job = Find(state, handle);
  if (!job) return FALSE;
  WriteGathered(*job);
  job->file.flush();
  Note(state, "DrvSplEndDoc job=" + std::to_string(job->id) + " bytes=" + std::to_string(job->bytes));
  return job->file.good();
}

extern "C" WINSIM_API BOOL WINAPI DrvSplClose(ULONG_PTR handle) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  // A job closed without its end keeps in its file what it was given, as one that ended does.
  if (Job* job = Find(state, handle)) WriteGathered(*job);
  const bool known = state.jobs.erase(handle) != 0;
  Note(state, "DrvSplClose");
  return known;
}

// The calls made so far, one line each; a null buffer or a buffer too small gets the size.
extern "C" WINSIM_API DWORD WINAPI ZemaSplCallLog(char* buffer, DWORD size) { return Shared().log.Copy(buffer, size); }

extern "C" WINSIM_API void WINAPI ZemaSplClearLog() { Shared().log.Clear(); }
