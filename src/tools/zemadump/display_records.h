// The display-list records of a job stream: the table of opcodes with the length rule of each,
// and the check and listing of one record's fields.
#pragma once

#include <cstdint>
#include <string>

namespace zemadump {

// One record as it lies in its frame: its bytes from the opcode on, its total length, and how
// many of those bytes the frame holds (fewer only for a bitmap whose rows run on into the next
// frames).
struct Record {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  uint32_t held = 0;
};

// The length of the record at `bytes`, read as its opcode says; `held` bytes are in the frame.
// On failure answers false with the reason in `problem`.
bool RecordLength(const uint8_t* bytes, uint32_t held, uint32_t* length, std::string* problem);

// The bytes a bitmap record must hold in its first frame (header and palette); 0 for any other
// record. Its rows may follow in the next frames, whole rows at a time.
uint32_t RecordHeadLength(const Record& record);
// The row size of a bitmap record.
uint64_t BitmapRowSize(const Record& record);

// Checks the record's fields against each other and lists them in `fields`. False, with the
// reason in `problem`, for a record whose fields contradict its length or each other.
bool RecordCheck(const Record& record, std::string* fields, std::string* problem);

// The record's name ("area fill", "page start", ...).
const char* RecordName(uint8_t opcode);

}  // namespace zemadump
