// Jobs: documents written to a printer, spooled to <root>/spooler/jobs/<id>.spl once they write.
#include <fstream>

#include "internal/clock.h"
#include "internal/faults.h"
#include "internal/paths.h"
#include "internal/store_changes.h"
#include "internal/unicode.h"
#include "spooler/handle.h"
#include "spooler/pack.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/time.h"


namespace winsim::spooler {
namespace {

// Splits the 64-bit count into the low and high halves of a FILETIME. The result of the conversion
// isn't checked; the zeroed struct is what comes back if the call writes nothing.
SYSTEMTIME ToSystemTime(ULONGLONG filetime) {
  FILETIME time{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
  SYSTEMTIME system{};
  FileTimeToSystemTime(&time, &system);
  return system;
}

// PackAnswer runs this twice, first with a measuring Packer whose Record is null, then on the
// caller's buffer. Both runs must pack the same strings in the same order, or the measured size no
// longer matches. Anything but level 1 is packed as level 2, so GetJobW has to refuse other levels
// first.
void PackJob(Packer& pack, DWORD level, const JobRecord& j) {
  std::u16string status;  // no status text: the job's status bits say it all
  if (level == 1) {
    auto* r = pack.Record<JOB_INFO_1W>(0);
    JOB_INFO_1W info{};
    info.JobId = j.id;
    info.pPrinterName = pack.String(j.printer);
    info.pMachineName = pack.String(j.machine);
    info.pUserName = pack.String(j.user);
    info.pDocument = pack.String(j.document);
    info.pDatatype = pack.String(j.datatype);
    // Empty text with the flag set packs as a null pointer and takes no room, so a client falls
    // back on the Status bits.
    info.pStatus = pack.String(status, true);
    info.Status = j.status;
    info.Priority = 1;
    info.TotalPages = j.pages;
    // Progress is all or nothing: a three-page job shows 0 pages printed until EndDocPrinter sets
    // JOB_STATUS_PRINTED, then 3.
    info.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
    info.Submitted = ToSystemTime(j.submitted);
    if (r) *r = info;
    return;
  }
  auto* r = pack.Record<JOB_INFO_2W>(0);
  JOB_INFO_2W info{};
  info.JobId = j.id;
  info.pPrinterName = pack.String(j.printer);
  info.pMachineName = pack.String(j.machine);
  info.pUserName = pack.String(j.user);
  info.pDocument = pack.String(j.document);
  info.pNotifyName = pack.String(j.user);
  info.pDatatype = pack.String(j.datatype);
  info.pPrintProcessor = pack.String(u"winprint");
  // Without the null flag an empty text still takes its terminator, so the client gets a pointer
  // to an empty string rather than null.
  info.pParameters = pack.String(u"");
  info.pDriverName = pack.String(j.driver);
  info.pDevMode = reinterpret_cast<LPDEVMODEW>(pack.Bytes(j.devmode));
  info.pStatus = pack.String(status, true);
  info.Status = j.status;
  info.Priority = 1;
  info.TotalPages = j.pages;
  info.Size = j.size;
  info.Submitted = ToSystemTime(j.submitted);
  info.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
  if (r) *r = info;
}

// Runs `change` on the job in progress on the handle.
template <class F>
BOOL ChangeCurrentJob(HANDLE hPrinter, F&& change) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  // Zero means no document is open: StartDocPrinterW sets the id and EndDocPrinter clears it.
  if (!handle->job_id) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  // The job's progress is stored as a record: a document's calls never write the whole store,
  // however many jobs it holds.
  std::string record;
  // The record goes in by address because it is filled only while the lambda runs.
  DWORD error = UpdateState(
      [&](State& state) -> DWORD {
        JobRecord* job = state.FindJob(handle->job_id);
        // The handle can still name a job that the store no longer holds.
        if (!job) return ERROR_INVALID_PARAMETER;
        // The change comes first so that the record describes the job after it. A change that
        // fails returns before any record is made.
        if (DWORD changed = change(*job)) return changed;
        record = JobProgressRecord(*job);
        return ERROR_SUCCESS;
      },
      &record, StoreCount::kLeft);
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

}  // namespace
}  // namespace winsim::spooler

using namespace winsim::spooler;

// Answers the new job's id, with 0 for failure. The id is also kept in the handle, which is how
// the page, write and end calls find their job.
WINSIM_API DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  if (!doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One handle carries one document at a time. A second start would overwrite the id and leave the
  // first job spooling with no call able to end it.
  if (handle->job_id) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return 0;
  }
  if (!HasAccess(*handle, PRINTER_ACCESS_USE) || winsim::internal::FailNow("StartDocPrinterW")) return 0;
  DWORD job_id = 0;
  std::string record;
  DWORD error = UpdateState(
      [&](State& state) -> DWORD {
        PrinterRecord* printer = HandlePrinter(*handle, state);
        // HandlePrinter has already set the last error, for a server handle or a deleted printer;
        // it is passed on as the result of the update.
        if (!printer) return GetLastError();
        JobRecord job;
        // The id is taken in the same update that adds the job, so the counter and the list of
        // jobs change together.
        job.id = state.next_job_id++;
        job.printer_id = printer->id;
        job.printer = printer->FullName();
        job.machine = u"\\\\" + winsim::internal::Utf8ToUtf16(winsim::CurrentProfile().computer_name);
        job.user = winsim::internal::Utf8ToUtf16(winsim::CurrentProfile().user_name);
        job.document = Text(doc->pDocName);
        // Only a null datatype takes the printer's default; an empty string is kept as given.
        job.datatype = doc->pDatatype ? std::u16string(doc->pDatatype) : printer->datatype;
        job.output_file = Text(doc->pOutputFile);
        job.driver = printer->driver;
        job.status = JOB_STATUS_SPOOLING;
        job.submitted = winsim::internal::SystemTime100ns();
        // The devmode given when the handle was opened wins over the printer's own.
        job.devmode = handle->devmode.empty() ? printer->devmode : handle->devmode;
        job_id = job.id;
        // The record has to be made before the move below, which leaves the job's strings and
        // devmode unspecified.
        record = AddJobRecord(job);
        state.jobs.push_back(std::move(job));
        return ERROR_SUCCESS;
      },
      &record, StoreCount::kLeft);
  // On failure the handle keeps its zero job id, so the caller can start again on the same handle.
  if (error) {
    SetLastError(error);
    return 0;
  }
  // The spool file is made by the document's first write: a job whose driver delivers through its
  // own library never writes here and costs no file.
  handle->job_id = job_id;
  return job_id;
}

WINSIM_API BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  return ChangeCurrentJob(hPrinter, [](JobRecord& job) -> DWORD {
    // A page counts when it starts, whether or not EndPagePrinter follows.
    ++job.pages;
    return ERROR_SUCCESS;
  });
}

WINSIM_API BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  // Changes nothing in the job; going through ChangeCurrentJob still checks the handle and that a
  // document is open.
  return ChangeCurrentJob(hPrinter, [](JobRecord&) -> DWORD { return ERROR_SUCCESS; });
}

WINSIM_API BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  // Cleared before any check, so a call refused early reports no bytes written.
  if (pcWritten) *pcWritten = 0;
  if (cbBuf && !pBuf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (winsim::internal::FailNow("WritePrinter")) return FALSE;
  return ChangeCurrentJob(hPrinter, [&](JobRecord& job) -> DWORD {
    // Append mode creates the file on the first write and adds each later one at its end. A write
    // of zero bytes also creates it.
    std::ofstream out(JobDataPath(job.id), std::ios::binary | std::ios::app);
    out.write(static_cast<const char*>(pBuf), cbBuf);
    // Returning here leaves the job's size and the caller's count as they were.
    if (!out) return ERROR_DISK_FULL;
    job.size += cbBuf;
    if (pcWritten) *pcWritten = cbBuf;
    return ERROR_SUCCESS;
  });
}

WINSIM_API BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  std::u16string output_file;
  DWORD job_id = 0;
  // The job is marked finished first, then the handle is freed, and only then is the output file
  // made. A failure in that last step returns FALSE although the document has ended, so a repeated
  // call gets ERROR_SPL_NO_STARTDOC.
  BOOL ok = ChangeCurrentJob(hPrinter, [&](JobRecord& job) -> DWORD {
    job.status = JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
    // Copied out because the job can be reached only inside the change, while the file is made
    // after it.
    output_file = job.output_file;
    job_id = job.id;
    return ERROR_SUCCESS;
  });
  if (!ok) return FALSE;
  GetPrinterHandle(hPrinter)->job_id = 0;
  // A document printed to a file lands there as well as in the spool folder.
  if (!output_file.empty()) {
    auto target = winsim::internal::ResolvePath(output_file);
    if (target.error || !target.parent_exists) {
      SetLastError(target.error ? target.error : ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    // A file of the drives written like any other: the store change count moves with it.
    const winsim::internal::StoreWrite noted;
    // The overloads that take an error code report failures through it instead of throwing out of
    // the API call.
    std::error_code ec;
    const std::string spooled = JobDataPath(job_id);
    if (std::filesystem::exists(spooled, ec))
      std::filesystem::copy_file(spooled, target.host, std::filesystem::copy_options::overwrite_existing, ec);
    else if (!ec && !std::ofstream(target.host, std::ios::binary | std::ios::trunc))
      ec = std::make_error_code(std::errc::io_error);  // nothing written: the file is made empty
    if (ec) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  StateSnapshot state;
  if (!ReadStateForCall(state)) return FALSE;
  // The job points into the snapshot, which must therefore live until PackAnswer has finished.
  const JobRecord* job = state->FindJob(JobId);
  // A server handle reaches the jobs of every printer, a printer handle only its own. Another
  // printer's job answers just like an unknown id.
  if (!job || (!handle->server && job->printer_id != handle->printer_id)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return PackAnswer(Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W), pJob, cbBuf, pcbNeeded,
                    [&](Packer& pack) { PackJob(pack, Level, *job); });
}
