// A save writes each INI file it touches once. While an IniWriteBatch lives on a thread, the INI
// layer's writes to the files it holds go to an in-memory copy of each (IniText, read at the first
// touch), its reads of them are answered from that copy, and Commit puts every changed file in
// place whole: written beside itself, flushed, and moved over the old one in one step. A process
// killed at any instant leaves the old file or the new one, never a part of either; a file the
// system wrote key by key would be rewritten once per key and could be left half-saved.
//
// A batch's files are the driver's own, written under the settings mutex; a file another writer
// changed after the batch read it is read again at the commit and the batch's edits are made on
// it, so what that writer put there stays. A batch that holds a file an outer batch on the same
// thread already holds leaves it to the outer one. A batch that ends without Commit writes
// nothing. The temporary file of a writer killed on the way is removed by the next batch of the
// file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "winsim/win32.h"

namespace zema {

class IniBatchFile;

class IniWriteBatch {
 public:
  IniWriteBatch();
  ~IniWriteBatch();
  IniWriteBatch(const IniWriteBatch&) = delete;
  IniWriteBatch& operator=(const IniWriteBatch&) = delete;

  // The file as the INI layer's callers name it (compared without regard to case).
  void Hold(const char16_t* file);
  // The same for a file written anew: its copy starts empty, whatever the file holds now.
  void HoldAnew(const char16_t* file);
  // Every file directly in the folder (named without its final backslash).
  void HoldFolder(const char16_t* folder);
  // Puts every changed file of the batch in place. False, with the last error of the refusal,
  // when one could not be: that file is as it was. The batch is empty afterwards.
  bool Commit();

  // The copy of `file` of the innermost batch on this thread that holds it, read at this first
  // use, or null when no batch holds the file.
  static IniBatchFile* Find(const char16_t* file);

 private:
  bool Holds(const char16_t* file) const;
  bool HoldsAnew(const char16_t* file) const;

  IniWriteBatch* outer_;
  std::vector<std::u16string> files_;
  std::vector<std::u16string> new_files_;
  std::vector<std::u16string> folders_;
  std::vector<std::unique_ptr<IniBatchFile>> copies_;
};

// The INI layer's calls on a held file, each answering as the system's private-profile function
// of its name answers for the file as the batch has edited it. Section names come sanitised.
class IniBatchFile {
 public:
  IniBatchFile(std::u16string path, bool anew);
  ~IniBatchFile();
  const std::u16string& Path() const;

  BOOL WriteString(const char16_t* section, const char16_t* key, const char16_t* value);
  // `lines` as WritePrivateProfileSectionW takes them (null deletes the section).
  BOOL WriteSection(const char16_t* section, const char16_t* lines);
  DWORD ReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* out, DWORD size);
  UINT ReadInt(const char16_t* section, const char16_t* key, INT fallback);
  DWORD ReadSection(const char16_t* section, char16_t* out, DWORD size);
  // Whether the first line of the key is there (a value too long to read counts).
  bool HasKey(const char16_t* section, const char16_t* key);

  // Writes the file when an edit changed it; false with the last error set when it could not.
  bool Commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zema
