// Threads of one process calling the spooler at once, each on a handle of its own to one
// printer: printer data set and read back, and documents printed and their jobs read, while the
// others do the same. Each thread reads back exactly what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "spooler_fixture.h"

namespace winsim_tests {
namespace {

class SpoolerThreads : public Spooler {};

// The job's record at `level` by the two-call protocol; empty when the job cannot be read.
std::vector<BYTE> JobRecord(HANDLE h, DWORD job, DWORD level) {
  DWORD size = 0;
  GetJobW(h, job, level, nullptr, 0, &size);
  std::vector<BYTE> block(size ? size : 1);
  if (!GetJobW(h, job, level, block.data(), size, &size)) block.clear();
  return block;
}

TEST_F(SpoolerThreads, PrinterDataAndJobsFromSeveralThreadsAtOnceReadBackWhatEachWrote) {
  constexpr int kThreads = 6, kRounds = 8;
  std::atomic<int> failures{0};
  std::vector<std::vector<DWORD>> jobs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
      if (!h) {
        ++failures;
        return;
      }
      std::u16string own = u"Value" + std::u16string(1, static_cast<char16_t>(u'A' + t));
      for (DWORD round = 0; round < kRounds; ++round) {
        // A value of the thread's own and one all threads write.
        DWORD value = static_cast<DWORD>(t) * 100 + round;
        for (const char16_t* name : {own.c_str(), u"Shared"}) {
          if (SetPrinterDataW(h, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4) != 0)
            ++failures;
        }
        DWORD type = 0, read = 0, needed = 0;
        if (GetPrinterDataW(h, own.data(), &type, reinterpret_cast<LPBYTE>(&read), sizeof read, &needed) != 0 ||
            type != REG_DWORD || read != value)
          ++failures;
        if (GetPrinterDataW(h, const_cast<LPWSTR>(u"Shared"), &type, reinterpret_cast<LPBYTE>(&read), sizeof read,
                            &needed) != 0 ||
            read % 100 >= kRounds)
          ++failures;

        // A document whose bytes name the thread and the round.
        const std::string text = "thread " + std::to_string(t) + " round " + std::to_string(round);
        DOC_INFO_1W doc{own.data(), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
        DWORD written = 0;
        if (job == 0 || !StartPagePrinter(h) ||
            !WritePrinter(h, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written) ||
            written != text.size() || !EndPagePrinter(h) || !EndDocPrinter(h)) {
          ++failures;
          continue;
        }
        jobs[t].push_back(job);
        const std::vector<BYTE> block = JobRecord(h, job, 2);
        if (block.empty()) {
          ++failures;
          continue;
        }
        const auto* info = reinterpret_cast<const JOB_INFO_2W*>(block.data());
        if (std::u16string(info->pDocument) != own || info->Size != text.size()) ++failures;
      }
      ClosePrinter(h);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);

  std::vector<DWORD> all;
  for (const auto& list : jobs) {
    EXPECT_EQ(list.size(), static_cast<std::size_t>(kRounds));
    all.insert(all.end(), list.begin(), list.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two documents were given one job";
}


// One handle shared by all threads for the printer data under keys (a key of each thread's own
// and one they all write), enumerated and deleted while the values change, while other threads
// print documents on handles of their own and a reader reads every job as soon as it is numbered,
// finished or not. Every enumeration is a whole state of its key; every job read names its
// document.
TEST_F(SpoolerThreads, KeyedPrinterDataOnOneHandleAndJobsReadWhileTheyAreWrittenStayWhole) {
  constexpr int kDataThreads = 4, kPrinters = 2, kRounds = 8, kValues = 4;
  HANDLE shared = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_NE(shared, nullptr);
  std::atomic<int> failures{0};
  std::atomic<DWORD> latest{0};
  std::atomic<int> printing{kPrinters};
  // The values of `key` as the one enumeration gave them, name to data; false when it failed.
  const auto enumerate = [&](const std::u16string& key, std::vector<std::pair<std::u16string, DWORD>>& values) {
    values.clear();
    DWORD needed = 0, count = 0;
    DWORD error = EnumPrinterDataExW(shared, key.c_str(), nullptr, 0, &needed, &count);
    if (error == ERROR_FILE_NOT_FOUND) return true;
    std::vector<BYTE> block;
    // The key may grow between the two calls: ask again with the size the longer answer needs.
    for (int tries = 0; error == ERROR_MORE_DATA && tries < 100; ++tries) {
      block.assign(needed, 0);
      error = EnumPrinterDataExW(shared, key.c_str(), block.data(), needed, &needed, &count);
    }
    if (error == ERROR_FILE_NOT_FOUND) return true;
    if (error != ERROR_SUCCESS) return false;
    const auto* entries = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(block.data());
    for (DWORD i = 0; i < count; ++i) {
      DWORD data = 0;
      if (entries[i].dwType != REG_DWORD || entries[i].cbData != sizeof data) return false;
      std::memcpy(&data, entries[i].pData, sizeof data);
      values.emplace_back(entries[i].pValueName, data);
    }
    return true;
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kDataThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::u16string own = u"Threads\\T" + std::u16string(1, static_cast<char16_t>(u'0' + t));
      std::vector<std::pair<std::u16string, DWORD>> values;
      for (DWORD round = 0; round < kRounds; ++round) {
        for (int v = 0; v < kValues; ++v) {
          const std::u16string name = u"V" + std::u16string(1, static_cast<char16_t>(u'0' + v));
          DWORD data = static_cast<DWORD>(t) * 1000 + round * 10 + static_cast<DWORD>(v);
          if (SetPrinterDataExW(shared, own.c_str(), name.c_str(), REG_DWORD, reinterpret_cast<LPBYTE>(&data), 4) !=
              ERROR_SUCCESS)
            ++failures;
        }
        DWORD last = static_cast<DWORD>(t) * 1000 + round;
        if (SetPrinterDataExW(shared, u"Threads\\Common", u"Last", REG_DWORD, reinterpret_cast<LPBYTE>(&last), 4) !=
            ERROR_SUCCESS)
          ++failures;
        // Its own key holds exactly what it wrote in this pass of its loop.
        if (!enumerate(own, values) || values.size() != static_cast<std::size_t>(kValues)) {
          ++failures;
        } else {
          for (const auto& [name, data] : values)
            if (data != static_cast<DWORD>(t) * 1000 + round * 10 + static_cast<DWORD>(name[1] - u'0')) ++failures;
        }
        // The common key holds one value that some thread wrote.
        if (!enumerate(u"Threads\\Common", values) || values.size() != 1 || values[0].first != u"Last" ||
            values[0].second % 1000 >= kRounds)
          ++failures;
        // A value deleted is gone from the next enumeration, the others stay.
        if (DeletePrinterDataExW(shared, own.c_str(), u"V0") != ERROR_SUCCESS || !enumerate(own, values) ||
            values.size() != static_cast<std::size_t>(kValues - 1))
          ++failures;
      }
    });
  }
  for (int p = 0; p < kPrinters; ++p) {
    threads.emplace_back([&, p] {
      HANDLE h = Open(u"Office", PRINTER_ACCESS_USE);
      if (!h) {
        ++failures;
        --printing;
        return;
      }
      std::u16string document = u"Doc" + std::u16string(1, static_cast<char16_t>(u'A' + p));
      const std::string text(4096, static_cast<char>('a' + p));
      for (int round = 0; round < kRounds; ++round) {
        DOC_INFO_1W doc{document.data(), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
        if (job == 0) {
          ++failures;
          continue;
        }
        latest.store(job);
        DWORD written = 0;
        if (!StartPagePrinter(h) || !WritePrinter(h, const_cast<char*>(text.data()), 2048, &written) ||
            !WritePrinter(h, const_cast<char*>(text.data()) + 2048, 2048, &written) || !EndPagePrinter(h) ||
            !EndDocPrinter(h))
          ++failures;
      }
      ClosePrinter(h);
      --printing;
    });
  }
  threads.emplace_back([&] {
    HANDLE h = Open(u"Office", PRINTER_ACCESS_USE);
    if (!h) {
      ++failures;
      return;
    }
    while (printing.load() > 0) {
      const DWORD job = latest.load();
      if (job == 0) continue;
      const std::vector<BYTE> block = JobRecord(h, job, 1);
      if (block.empty()) {
        ++failures;
        continue;
      }
      const auto* info = reinterpret_cast<const JOB_INFO_1W*>(block.data());
      const std::u16string name = info->pDocument ? info->pDocument : u"";
      if (info->JobId != job || (name != u"DocA" && name != u"DocB")) ++failures;
    }
    ClosePrinter(h);
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  ClosePrinter(shared);
}

}  // namespace
}  // namespace winsim_tests
