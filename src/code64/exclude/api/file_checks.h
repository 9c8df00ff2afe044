// Checks of texts that other applications hand the numeric API and that end up as file names,
// folder paths and printed texts. Texts are ANSI in the system code page; a double-byte
// character (lead byte by IsDBCSLeadByte) is always stepped over whole, so its trail byte is
// never taken for a separator.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// 1 when none of / : ; , * ? " < > | occurs (nor \ unless allowed); 0 otherwise and for null.
int DrvApiCheckNameChars(const char* text, int allow_backslash);
// The text after an optional drive prefix ("X:"), backslashes allowed.
int DrvApiIsValidPath(const char* text);
int DrvApiIsValidFileName(const char* text);
// The part after the last backslash, or the whole text (null answers null).
const char* DrvApiFileNamePart(const char* text);
// The part after the last '.' of the file-name part and its length; the whole text and length 0
// when the text has no backslash, its file-name part no '.', or it is empty.
const char* DrvApiExtensionPart(const char* text, int* length);
// A valid path with a folder part and a valid file name whose extension is "zpo" in any case.
int DrvApiIsOptionFilePath(const char* text);
// 1 when the single-byte character occurs outside double-byte characters.
int DrvApiHasChar(const char* text, char character);
// "X:\..." or "\\...": 1; anything else and null: 0.
int DrvApiPathIsAbsolute(const char16_t* path);

// Kind 2: an absolute path to a bitmap file with a 40-byte info header. Kind 3: an absolute path
// to an existing file with the extension "zpo". Other kinds: 0.
int DrvApiCheckFile(DriverContext* context, int kind, const char* path);
// 1 when the file exists or can be made (one missing folder level may be made for the test);
// nothing made is left behind and no existing file is touched. `full` (260 bytes, may be null)
// receives the full path.
int DrvApiPrepareWritablePath(const char* path, char* full);

}  // namespace zema
