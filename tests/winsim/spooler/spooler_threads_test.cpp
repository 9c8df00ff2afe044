// Threads of one process calling the spooler at once, each on a handle of its own to one
// printer: printer data set and read back, and documents printed and their jobs read, while the
// others do the same. Each thread reads back exactly what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "spooler_fixture.h"

namespace winsim_tests {
namespace {

class SpoolerThreads : public Spooler {};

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
        DWORD size = 0;
        GetJobW(h, job, 2, nullptr, 0, &size);
        std::vector<BYTE> block(size ? size : 1);
        if (!GetJobW(h, job, 2, block.data(), size, &size)) {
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

}  // namespace
}  // namespace winsim_tests
