// Little-endian fields of devmode images and other byte layouts, read and written through memcpy
// so that unaligned fields never meet an unaligned cast.
#pragma once

#include <cstdint>
#include <cstring>

namespace zema {

inline constexpr std::uint32_t kDmSizeOffset = 68;  // DEVMODEW dmSize

template <class T>
inline T ReadField(const std::uint8_t* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

template <class T>
inline void WriteField(std::uint8_t* bytes, std::size_t offset, T value) {
  std::memcpy(bytes + offset, &value, sizeof value);
}

inline std::uint16_t ReadU16(const std::uint8_t* bytes, std::size_t offset) {
  return ReadField<std::uint16_t>(bytes, offset);
}
inline void WriteU16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) { WriteField(bytes, offset, value); }

}  // namespace zema
