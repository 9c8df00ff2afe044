// The job-code fields of a printer as the job-code library of the driver folder keeps them: listed,
// set or deleted through a session of the library, bound and checked as the driver binds it. A
// secret field (user code, passwords, authentication texts) is listed as set or not set, never
// shown.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "clients/job_code_interface.h"
#include "commands.h"
#include "context/driver_context.h"
#include "storage/paths.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

namespace jc = zema::jobcode;

// Where the job-code library keeps a secret field's value, as `jobcode set` tells it.
constexpr char kSealed[] = "the job-code library keeps it sealed in the user's registry, for later runs too";
constexpr char kProcessOnly[] = "the job-code library keeps it in memory, for the life of this process only";

struct FieldName {
  DWORD field;
  const char* name;
  bool number;
  const char* kept = nullptr;  // a secret's keeping
};

// In the order of the driver's field table. Which fields are secret the driver's own list of
// secret items says.
constexpr FieldName kFields[] = {
    {1, "user-code", false, kSealed},
    {2, "owner-name", false},
    {3, "job-password", false, kSealed},
    {4, "user-id", false},
    {5, "document-name", false},
    {6, "fax-number", false},
    {7, "fax-line", false},
    {8, "stored-password", false, kSealed},
    {16, "billing-code", false},
    {9, "auth-user-name", false, kSealed},
    {10, "auth-password", false, kProcessOnly},
    {11, "network-key", false, kSealed},
    {256, "pdl", false},
    {257, "driver-version", false},
    {258, "language", true},
};

const FieldName* FindField(const std::string& text) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(text.c_str(), &end, 10);
  for (const FieldName& row : kFields)
    if (text == row.name || (!text.empty() && *end == '\0' && number == row.field)) return &row;
  return nullptr;
}

// An error of the job-code library in words: its own codes by what it means by them, the Windows
// errors it passes on by the system's text.
std::string JobCodeErrorText(DWORD error) {
  if (error == jc::kUnknownField) return "error 0x20000001: the job-code library does not know the field";
  return ErrorText(error);
}

int Fail(const char* what, DWORD error) {
  std::fprintf(stderr, "zemahost: %s (%s)\n", what, JobCodeErrorText(error).c_str());
  return 1;
}

constexpr char kJobCodeForm[] = "usage: zemahost jobcode PRINTER list | set FIELD VALUE | delete FIELD\n";

// Words that do not read: what is wrong in a line, the command's form, and exit status 2.
int JobCodeUsage(const std::string& why) {
  std::fprintf(stderr, "zemahost: jobcode: %s\n%s", why.c_str(), kJobCodeForm);
  return 2;
}

// A number field's value as typed: decimal, or hexadecimal with 0x.
bool ParseValue(const std::string& text, DWORD* number) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || text[0] == '-' || *end != '\0' || value > 0xFFFFFFFFull) return false;
  if (number) *number = static_cast<DWORD>(value);
  return true;
}

// What is wrong with the words after the printer, before the library is bound; empty when they read.
std::string WordsProblem(const Args& args) {
  const std::string& verb = args[1];
  const size_t words = verb == "list" ? 0 : verb == "delete" ? 1 : verb == "set" ? 2 : SIZE_MAX;
  if (words == SIZE_MAX) return "no verb \"" + verb + "\" (list, set or delete)";
  if (args.size() - 2 != words)
    return verb + (words == 0 ? " takes no further words" : words == 1 ? " takes one FIELD" : " takes FIELD VALUE");
  if (words > 0 && !FindField(args[2])) {
    std::string names;
    for (const FieldName& row : kFields) names += std::string(names.empty() ? "" : ", ") + row.name;
    return "no field \"" + args[2] + "\" (a number or one of " + names + ")";
  }
  if (words == 2 && FindField(args[2])->number && !ParseValue(args[3], nullptr))
    return std::string(FindField(args[2])->name) + " takes a number, not \"" + args[3] + "\"";
  return {};
}

// A bound library with a session on one printer, released at the end.
class Session {
 public:
  ~Session() {
    if (session_) client_.iface->close_session(session_);
    zema::JobCodeUnbind(&client_, nullptr);
    if (printer_) ClosePrinter(printer_);
  }

  DWORD Open(const std::u16string& name) {
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer_, nullptr)) return GetLastError();
    char16_t path[MAX_PATH] = {};
    if (!zema::PathDriverFileOf(printer_, path, jc::kLibraryFileName)) return ERROR_PATH_NOT_FOUND;
    if (const DWORD bound = zema::JobCodeBindFile(&client_, path)) return bound;
    auto* info = static_cast<PRINTER_INFO_2W*>(nullptr);
    std::vector<BYTE> block;
    DWORD bytes = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &bytes);
    block.resize(bytes);
    if (bytes && GetPrinterW(printer_, 2, block.data(), bytes, &bytes))
      info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    char16_t server_name[zema::kPrinterNameChars] = {};
    zema::PathGetInfoServerPrinterName(printer_, server_name, zema::kPrinterNameChars, info);
    return client_.iface->open_session(server_name, &session_);
  }

  const jc::Interface& table() const { return *client_.iface; }
  jc::Session handle() const { return session_; }

 private:
  HANDLE printer_ = nullptr;
  zema::JobCodeClientState client_{};
  jc::Session session_ = 0;
};

// The field as listed: "not set", "set" for a secret, or its value. 0, or the library's error
// when the store could not be read: a read that failed is never shown as "not set".
DWORD Show(const Session& session, const FieldName& row, std::string* shown) {
  DWORD flags = 0;
  if (const DWORD error = session.table().field_attributes(session.handle(), row.field, &flags)) return error;
  if (!(flags & jc::kFieldHasValue)) {
    *shown = "not set";
    return 0;
  }
  if (zema::JobCodeFieldIsSecret(row.field)) {
    *shown = "set";
    return 0;
  }
  if (row.number) {
    DWORD value = 0, size = 0;
    if (const DWORD error =
            session.table().get_field(session.handle(), row.field, jc::kValueNumber, &value, sizeof value, &size))
      return error;
    *shown = std::to_string(value);
    return 0;
  }
  DWORD needed = 0;
  if (const DWORD error = session.table().get_field(session.handle(), row.field, jc::kValueText, nullptr, 0, &needed))
    return error;
  if (needed == 0 || needed > jc::kLargestValueBytes) return ERROR_INVALID_DATA;
  std::u16string text(needed / 2 + 1, u'\0');
  DWORD written = 0;
  if (const DWORD error =
          session.table().get_field(session.handle(), row.field, jc::kValueText, text.data(), needed, &written))
    return error;
  if (written > needed) return ERROR_INVALID_DATA;
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  *shown = "\"" + Narrow(text) + "\"";
  return 0;
}

}  // namespace

int JobCode(const Args& args) {
  if (args.size() < 2) return JobCodeUsage(args.empty() ? "a printer and a verb are needed" : "a verb is needed");
  if (const std::string problem = WordsProblem(args); !problem.empty()) return JobCodeUsage(problem);
  Session session;
  if (const DWORD opened = session.Open(Wide(args[0])))
    return Fail("the job-code library of the driver folder does not open a session for the printer", opened);
  const std::string& verb = args[1];
  if (verb == "list" && args.size() == 2) {
    int failed = 0;
    for (const FieldName& row : kFields) {
      std::string shown;
      if (const DWORD error = Show(session, row, &shown)) {
        std::printf("%u\t%s\tunreadable\n", row.field, row.name);
        std::fprintf(stderr, "zemahost: jobcode: the store of %s could not be read (%s)\n", row.name,
                     JobCodeErrorText(error).c_str());
        failed = 1;
        continue;
      }
      std::printf("%u\t%s\t%s\n", row.field, row.name, shown.c_str());
    }
    return failed;
  }
  const FieldName* row = FindField(args[2]);
  if (verb == "delete") {
    if (const DWORD error = session.table().delete_field(session.handle(), row->field)) return Fail("delete", error);
    std::printf("%s deleted\n", row->name);
    return 0;
  }
  DWORD error = 0;
  if (row->number) {
    DWORD number = 0;
    ParseValue(args[3], &number);
    error = session.table().set_field(session.handle(), row->field, jc::kValueNumber, &number, sizeof number);
  } else {
    const std::u16string text = Wide(args[3]);
    error = session.table().set_field(session.handle(), row->field, jc::kValueText, text.c_str(),
                                      static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  if (error) return Fail("set", error);
  if (zema::JobCodeFieldIsSecret(row->field))
    std::printf("%s set (a secret: %s)\n", row->name, row->kept ? row->kept : "the job-code library keeps it");
  else
    std::printf("%s set\n", row->name);
  return 0;
}

}  // namespace zemahost
