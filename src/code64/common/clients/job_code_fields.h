// The job-code fields: the table that joins the library's field ids to the context's items, the
// read and write of one field on the client's open session, the clearing of items, their copies
// in printer data, the language record and the driver information published to the library.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// One row of the field table: the library's field id and the field's mask bit.
struct JobCodeField {
  DWORD field;
  std::uint32_t mask;
};
// Walked in this order by every masked operation.
inline constexpr JobCodeField kJobCodeFieldTable[15] = {
    {1, 0x1},     {2, 0x2},     {3, 0x4},     {4, 0x8},     {5, 0x10},  {6, 0x20},    {7, 0x40},    {8, 0x80},
    {256, 0x100}, {257, 0x200}, {258, 0x400}, {16, 0x4000}, {9, 0x800}, {10, 0x1000}, {11, 0x2000},
};

// The item that holds a field's value, 0 for the write-only driver-information fields and for ids
// the table does not know.
int JobCodeFieldItem(DWORD field);
// Whether the build keeps the job and stored passwords in wide companion items as well.
bool JobCodeWidePasswords();
// The item a field's value is printed from: the job and stored passwords go to their wide
// companions where the build has them, every other field to its own item.
int JobCodeFieldJobItem(DWORD field);
// Whether the field's item is one of the secret items.
bool JobCodeFieldIsSecret(DWORD field);
// The mask without the bits of secret fields: the fields that printer data can hold a copy of.
std::uint32_t JobCodePlainFields(std::uint32_t mask);

// Field operations on the client's open session; each answers 0 when no session is open.
DWORD JobCodeReadField(DriverContext* context, DWORD field);
// mode: kJobCodeWrite, kJobCodeErase (the item emptied first) or kJobCodeStore (a plain write).
DWORD JobCodeWriteField(DriverContext* context, DWORD field, std::uint32_t mode);
DWORD JobCodeDeleteField(DriverContext* context, DWORD field);
DWORD JobCodeSendLanguage(DriverContext* context);

// Items only, no library: printer-data copies under the items' own names (fields 1 to 11), and
// the clearing of items.
int JobCodeLoadItems(DriverContext* context, std::uint32_t mask);
int JobCodeSaveItems(DriverContext* context, std::uint32_t mask);
// The fields whose items are secret (ItemIsSecret: user code, passwords, authentication texts)
// are cleared whatever the mask: nothing secret stays in a devmode handed out.
int JobCodeClearItems(DriverContext* context, std::uint32_t mask);
DWORD JobCodeClearItem(DriverContext* context, DWORD field);

// The display language as the library takes it: the 8-byte record of property 1 and the LANGID
// of field 258 (sub-language << 10 | primary).
void JobCodeLanguageRecord(DriverContext* context, std::uint8_t (&record)[8]);
DWORD JobCodeLanguageId(DriverContext* context);

}  // namespace zema
