// The system install INI ("ZEMA.ini" in the system folder) as an administrator prepares it before
// a printer is added: a key of the printer's section set (or, with no value, deleted), or the
// section listed. The driver applies the preset keys once when it initialises the printer and
// deletes them; the values of keys that carry a secret are never shown.
#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

constexpr std::u16string_view kSecretKeys[] = {u"SetUserCode", u"SetAuthenticationNetworkKey",
                                              u"SetAuthenticationUserName"};

std::u16string SystemIni() {
  char16_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return std::u16string(folder) + u"\\ZEMA.ini";
}

bool IsSecretKey(std::u16string_view key) {
  const std::u16string text(key);
  for (std::u16string_view secret : kSecretKeys)
    if (lstrcmpiW(text.c_str(), std::u16string(secret).c_str()) == 0) return true;
  return false;
}

int ListSection(const std::u16string& ini, const std::u16string& printer) {
  std::u16string lines(32768, u'\0');
  const DWORD size = GetPrivateProfileSectionW(printer.c_str(), lines.data(), static_cast<DWORD>(lines.size()), ini.c_str());
  std::printf("[%s] of %s\n", Narrow(printer).c_str(), Narrow(ini).c_str());
  for (std::size_t at = 0; at < size && lines[at];) {
    const std::u16string line(lines.c_str() + at);
    at += line.size() + 1;
    const std::size_t equals = line.find(u'=');
    const std::u16string key = line.substr(0, equals);
    if (equals != std::u16string::npos && IsSecretKey(key))
      std::printf("%s=(set)\n", Narrow(key).c_str());
    else
      std::printf("%s\n", Narrow(line).c_str());
  }
  return 0;
}

}  // namespace

int InstallIni(const Args& args) {
  if (args.empty() || args.size() > 3) {
    std::fprintf(stderr, "zemahost: install-ini PRINTER [KEY [VALUE]]\n");
    return 2;
  }
  const std::u16string ini = SystemIni();
  const std::u16string printer = Wide(args[0]);
  if (args.size() == 1) return ListSection(ini, printer);
  const std::u16string key = Wide(args[1]);
  const std::u16string value = args.size() == 3 ? Wide(args[2]) : u"";
  if (!WritePrivateProfileStringW(printer.c_str(), key.c_str(), args.size() == 3 ? value.c_str() : nullptr,
                                  ini.c_str())) {
    std::fprintf(stderr, "zemahost: writing %s failed (%s)\n", Narrow(ini).c_str(), ErrorText(GetLastError()).c_str());
    return 1;
  }
  std::printf("%s: [%s] %s %s\n", Narrow(ini).c_str(), Narrow(printer).c_str(), Narrow(key).c_str(),
              args.size() == 3 ? (IsSecretKey(key) ? "set" : ("= " + args[2]).c_str()) : "deleted");
  return 0;
}

}  // namespace zemahost
