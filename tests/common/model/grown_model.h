// Model descriptions grown from a sample past the size of any shipped one, written the way a
// maker's large model is: the sample itself followed by rules (a named condition of two
// terms, the action and the transaction that mend it, and an exclusion row that runs it) and
// the command strings of a job. The compile's speed is taken on them, and what they compile to
// is pinned, so a faster compile is held to the same image.
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace zema::testing {

// `sample` followed by as many grown sections as make the text at least `least_bytes` long.
inline std::string GrownModelText(const std::string& sample, size_t least_bytes) {
  std::string text = sample;
  if (!text.empty() && text.back() != '\n') text += '\n';
  for (int i = 0; text.size() < least_bytes; ++i) {
    const std::string n = std::to_string(10000 + i), tag = std::to_string(i);
    text += "*Judge " + n + "=Grown" + tag + ": (ZPD_IDC_PRESET_CHOICE_PAPERSIZE == IDS_PAPERSIZE_A4) && (ZPD_IDC_EDIT_CHOICE_DUPLEX == " +
            std::to_string(i % 2) + ")\n";
    text += "*Action " + n + "=GrownCopies" + tag + ": {\n  { ZPD_IDC_PRESET_EDIT_COPIES " + std::to_string(1 + i % 9) +
            " }\n  { ZPD_IDC_PRESET_CHOICE_PAPERSIZE Default }\n}\n";
    text += "*Transact " + n + "=GrownFix" + tag + ": { { Grown" + tag + " GrownCopies" + tag + " } }\n";
    text += "*Exclusive: {\n  { ZPD_IDC_EDIT_CHOICE_DUPLEX      NULL    Grown" + tag + "    NULL    NULL    GrownFix" + tag +
            "    NULL    NULL }\n}\n";
    text += "*CommandString " + n + ": \"@PJL COMMENT GROWN SECTION " + tag + "<0D><0A>\"\n";
  }
  return text;
}

inline std::string ReadWholeText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace zema::testing
