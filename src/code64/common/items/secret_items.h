// The secret items: job and stored-job passwords, the save-print and print-and-save passwords,
// the authentication texts and the user codes. They are kept by the job-code library alone; this
// one list is what every store, file and devmode handed out is cleared of.
#pragma once

#include <cstdint>
#include <span>

namespace zema {

struct DriverContext;

bool ItemIsSecret(int id);
std::span<const int> ItemSecretIds();

// Empties every secret item in the context's working devmode.
void ItemClearSecrets(DriverContext* context);

// Empties every secret item that `devmode` holds within its first `size` bytes. The devmode has
// this driver's private layout behind a public part of any size (its dmSize); a working-devmode
// image holds the secrets of areas 2 and 3 too. The catalogue of the context's items (of the
// model template without a context) says where each lies.
void DevmodeClearSecrets(DriverContext* context, std::uint8_t* devmode, std::uint32_t size);

}  // namespace zema
