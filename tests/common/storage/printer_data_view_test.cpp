#include "storage/printer_data_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "storage/printer_data.h"
#include "storage_fixture.h"

namespace zema {
namespace {

using testing::StorageTest;

class PrinterDataViewTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    Set(u"Small", REG_BINARY, {1, 2});
    Set(u"Exact", REG_BINARY, {1, 2, 3, 4, 5, 6, 7, 8});
    Set(u"Large", REG_BINARY, std::vector<BYTE>(64, 0x5A));
    Set(u"MiXeD", REG_DWORD, {9, 0, 0, 0});
    Set(u"Größe", REG_BINARY, {7});
    Set(u"Empty", REG_BINARY, {});
  }
  void Set(const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, const_cast<BYTE*>(data.data()),
                              static_cast<DWORD>(data.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  // Whether the view answers, for a name folded beforehand as a pass over many names has it, that
  // the printer holds no value of that name (so a read of it would answer ERROR_FILE_NOT_FOUND).
  static bool Lacks(PrinterDataView& view, const char16_t* name) {
    std::u16string keys;
    const std::uint32_t hash = FoldNameAppend(name, keys);
    bool answered = false;
    return !view.Find({keys, hash}, &answered) && answered;
  }

  // A read's whole answer: the code, type, size and the buffer afterwards.
  struct Answer {
    DWORD error, type, needed;
    std::vector<BYTE> buffer;
    bool operator==(const Answer&) const = default;
  };
  template <class Read>
  Answer Ask(DWORD size, bool with_buffer, Read read) {
    Answer answer{0, 0xEEEE, 0xEEEE, std::vector<BYTE>(size, 0xCC)};
    answer.error = read(with_buffer ? answer.buffer.data() : nullptr, size, &answer.type, &answer.needed);
    return answer;
  }
};

// Whatever the name, its case and the buffer, a read from the view answers as the spooler does.
TEST_F(PrinterDataViewTest, AnswersEveryReadAsTheSpooler) {
  const char16_t* names[] = {u"Small", u"exact", u"LARGE", u"mixed", u"GRÖßE", u"Empty", u"Missing", u""};
  struct Buffer {
    DWORD size;
    bool given;
  };
  const Buffer buffers[] = {{0, false}, {1, true}, {8, true}, {100, true}};
  PrinterDataView view(printer_);
  for (const char16_t* const& name : names) {
    for (const Buffer& b : buffers) {
      const Answer spooler = Ask(b.size, b.given, [&](BYTE* data, DWORD size, DWORD* type, DWORD* needed) {
        return GetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, data, size, needed);
      });
      const Answer viewed = Ask(b.size, b.given, [&](BYTE* data, DWORD size, DWORD* type, DWORD* needed) {
        return PrnDataQuery(printer_, name, type, data, size, needed);
      });
      EXPECT_TRUE(viewed == spooler) << "name " << (&name - names) << ", buffer " << b.size << ": " << viewed.error
                                     << " / " << spooler.error;
      EXPECT_EQ(Lacks(view, name), spooler.error == ERROR_FILE_NOT_FOUND) << "name " << (&name - names);
    }
  }
}

// With many values the index has long probe runs; every name is found in every letter case,
// names equal only under case folding beyond plain Latin ("Ä"/"ä") meet, a name longer than the
// view's own room is folded and found as well, and a value of the same name under another key
// of the printer is never the answer.
TEST_F(PrinterDataViewTest, AnswersAsTheSpoolerAcrossAFullIndex) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 300; ++i) names.push_back(u"zdmValue" + std::u16string(1, u'A' + i % 26) + u"x" +
                                                std::u16string(static_cast<std::size_t>(i / 26 + 1), u'q'));
  names.push_back(u"Äpfel");
  names.push_back(std::u16string(300, u'L') + u"ong");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::vector<BYTE> data{static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 1};
    Set(names[i].c_str(), REG_BINARY, data);
    BYTE other[] = {0xEE};
    ASSERT_EQ(SetPrinterDataExW(printer_, u"DsSpooler", names[i].c_str(), REG_BINARY, other, sizeof other),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  PrinterDataView view(printer_);
  auto fold = [](std::u16string text, bool upper) {
    for (char16_t& c : text) {
      if (upper && ((c >= u'a' && c <= u'z') || c == u'ä')) c = static_cast<char16_t>(c - 32);
      if (!upper && ((c >= u'A' && c <= u'Z') || c == u'Ä')) c = static_cast<char16_t>(c + 32);
    }
    return text;
  };
  std::vector<std::u16string> asked;
  for (const std::u16string& name : names) {
    asked.push_back(name);
    asked.push_back(fold(name, true));
    asked.push_back(fold(name, false));
    asked.push_back(name + u"!");  // missing
  }
  for (const std::u16string& name : asked) {
    const Answer spooler = Ask(16, true, [&](BYTE* data, DWORD size, DWORD* type, DWORD* needed) {
      return GetPrinterDataW(printer_, const_cast<LPWSTR>(name.c_str()), type, data, size, needed);
    });
    const Answer viewed = Ask(16, true, [&](BYTE* data, DWORD size, DWORD* type, DWORD* needed) {
      return PrnDataQuery(printer_, name.c_str(), type, data, size, needed);
    });
    EXPECT_TRUE(viewed == spooler) << "name " << (&name - asked.data()) << ": " << viewed.error << " / "
                                   << spooler.error;
    EXPECT_EQ(Lacks(view, name.c_str()), spooler.error == ERROR_FILE_NOT_FOUND) << "name " << (&name - asked.data());
  }
}

// A value written or deleted while the view lives is read back as it now is, through the handle
// the view was taken for or another one of the printer.
TEST_F(PrinterDataViewTest, ReadsBackWhatIsWrittenMeanwhile) {
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &other, &administer));
  PrinterDataView view(printer_);
  std::uint32_t value = 0;
  EXPECT_FALSE(PrnDataReadValue(printer_, &value, sizeof value, u"Later"));
  EXPECT_TRUE(Lacks(view, u"Later"));
  const std::uint32_t written = 0x01020304;
  ASSERT_TRUE(PrnDataWriteBinary(other, &written, sizeof written, u"Later"));
  EXPECT_FALSE(Lacks(view, u"later"));
  EXPECT_TRUE(PrnDataReadValue(printer_, &value, sizeof value, u"Later"));
  EXPECT_EQ(value, written);
  const std::uint8_t shorter = 0x11;
  ASSERT_TRUE(PrnDataWriteBinary(printer_, &shorter, 1, u"later"));
  DWORD read = 0;
  EXPECT_TRUE(PrnDataReadValue(printer_, &value, sizeof value, u"Later", &read));
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(value, 0x11u) << "the rest of the buffer is zero-filled";
  ClosePrinter(other);
}

// A value the core deletes while a view is in force is gone from the view's answers too.
TEST_F(PrinterDataViewTest, ReadsNoValueDeletedMeanwhile) {
  PrinterDataView view(printer_);
  std::uint8_t small[2] = {};
  ASSERT_TRUE(PrnDataReadValue(printer_, small, sizeof small, u"Small"));
  EXPECT_EQ(PrnDataDeleteValue(printer_, u"small"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(Lacks(view, u"Small"));
  EXPECT_FALSE(PrnDataReadValue(printer_, small, sizeof small, u"Small"));
  EXPECT_EQ(PrnDataDeleteValue(printer_, u"Small"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A view told the printer's name answers from an earlier view's enumeration only while the
// printer's data is as that view saw it: a value written or deleted in between, by the spooler
// directly as another process would or through the core, shows in the next view; and a view of
// another printer never answers from this printer's enumeration.
TEST_F(PrinterDataViewTest, AViewOfTheSamePrinterLaterReadsTheDataAsItNowIs) {
  struct Change {
    const char* what;
    void (*apply)(HANDLE printer);
    bool present;  // whether "Later" is there afterwards
  };
  const Change changes[] = {
      {"spooler write",
       [](HANDLE printer) {
         BYTE data[] = {4, 3, 2, 1};
         SetPrinterDataW(printer, const_cast<LPWSTR>(u"Later"), REG_BINARY, data, sizeof data);
       },
       true},
      {"spooler delete", [](HANDLE printer) { DeletePrinterDataW(printer, const_cast<LPWSTR>(u"Later")); }, false},
      {"core write",
       [](HANDLE printer) {
         const std::uint32_t data = 0x01020304;
         PrnDataWriteBinary(printer, &data, sizeof data, u"Later");
       },
       true},
      {"spooler delete again", [](HANDLE printer) { DeletePrinterDataW(printer, const_cast<LPWSTR>(u"Later")); },
       false},
  };
  for (const Change& change : changes) {
    {
      PrinterDataView before(printer_, testing::kSamplePrinter);
      EXPECT_FALSE(Lacks(before, u"Small")) << change.what;
    }
    change.apply(printer_);
    PrinterDataView after(printer_, testing::kSamplePrinter);
    EXPECT_EQ(Lacks(after, u"Later"), !change.present) << change.what;
    std::uint32_t value = 0;
    EXPECT_EQ(PrnDataReadValue(printer_, &value, sizeof value, u"Later"), change.present) << change.what;
  }

  const std::u16string second_name = u"Zema Second";
  HANDLE second = machine_.AddPrinter(second_name);
  ASSERT_NE(second, nullptr);
  {
    PrinterDataView first(printer_, testing::kSamplePrinter);
    EXPECT_FALSE(Lacks(first, u"Small"));
  }
  PrinterDataView other(second, second_name.c_str());
  EXPECT_TRUE(Lacks(other, u"Small"));
}

// Names folded once, as a load plan keeps them; filled where it stays (the list views its text).
struct Listed {
  explicit Listed(std::initializer_list<const char16_t*> names) {
    std::vector<std::pair<std::size_t, std::uint32_t>> spans;
    for (const char16_t* name : names) {
      const std::size_t at = keys.size();
      spans.push_back({at, FoldNameAppend(name, keys)});
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const std::size_t end = i + 1 < spans.size() ? spans[i + 1].first : keys.size();
      list.names.push_back({std::u16string_view(keys).substr(spans[i].first, end - spans[i].first), spans[i].second});
    }
  }
  Listed(const Listed&) = delete;
  std::u16string keys;
  PrinterDataView::NameList list;
};

// A list of names, looked up once per enumeration and then read by position, answers each name
// as a lookup by name does: in the view that first looked it up, after a write of the core in
// that view's life (a new enumeration, in which the values stand elsewhere), in a later view that
// takes the kept enumeration, after a write of the spooler's, and in a view of another printer.
TEST_F(PrinterDataViewTest, AListOfNamesAnswersAsALookupByName) {
  const Listed names{u"Small", u"exact", u"Missing", u"LATER", u"mixed", u"Größe"};
  auto same = [&](PrinterDataView& view, const char* when) {
    for (std::size_t i = 0; i < names.list.names.size(); ++i) {
      bool by_list = false, by_name = false;
      const PRINTER_ENUM_VALUESW* listed = view.FindListed(names.list, i, &by_list);
      const PRINTER_ENUM_VALUESW* found = view.Find(names.list.names[i], &by_name);
      EXPECT_EQ(by_list, by_name) << when << ", name " << i;
      EXPECT_EQ(listed, found) << when << ", name " << i;
    }
  };
  {
    PrinterDataView view(printer_, testing::kSamplePrinter);
    same(view, "first view");
    ASSERT_EQ(PrnDataDeleteValue(printer_, u"Small"), static_cast<DWORD>(ERROR_SUCCESS));
    same(view, "after the core's delete");
    const std::uint32_t written = 7;
    ASSERT_TRUE(PrnDataWriteBinary(printer_, &written, sizeof written, u"Later"));
    same(view, "after the core's write");
  }
  {
    PrinterDataView view(printer_, testing::kSamplePrinter);
    same(view, "kept enumeration");
  }
  BYTE data[] = {1};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Small"), REG_BINARY, data, sizeof data),
            static_cast<DWORD>(ERROR_SUCCESS));
  {
    PrinterDataView view(printer_, testing::kSamplePrinter);
    same(view, "after the spooler's write");
  }
  const std::u16string second_name = u"Zema Second";
  HANDLE second = machine_.AddPrinter(second_name);
  ASSERT_NE(second, nullptr);
  PrinterDataView other(second, second_name.c_str());
  same(other, "another printer");
}

}  // namespace
}  // namespace zema
