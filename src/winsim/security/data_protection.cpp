// Data protection. Each user (and the machine) has a 32-byte key made at the first seal and kept
// in that user's own hive (the machine's in HKLM), so only a process running as that user finds
// it. A sealed blob is: magic, version, scope, 8-byte nonce, length, the bytes XORed with a
// keystream, and an 8-byte tag over everything before it and the caller's entropy. The keystream
// and the tag are SipHash-2-4 under two halves of the key: the point is that a secret never rests
// on disk in the clear and that a changed blob is refused, as Windows does.
#include <cstring>
#include <random>
#include <vector>

#include "winsim/crypt.h"
#include "winsim/errors.h"
#include "winsim/memory.h"
#include "winsim/registry.h"

namespace {

// Seals bytes into a blob and opens them again with a key kept in the registry. CryptProtectData
// fetches or makes the key, encrypts the data behind a header and appends a tag;
// CryptUnprotectData checks the layout, then the tag, and only then decrypts. The first 16 key
// bytes drive the keystream and the last 16 the tag, and both functions must split the key the
// same way. Any change to the layout or the hash makes existing blobs unreadable.
constexpr BYTE kMagic[4] = {'W', 'S', 'D', 'P'};
constexpr BYTE kVersion = 1;
// 18 bytes: magic at 0, version at 4, scope at 5, nonce at 6, length at 14, data from 18. The code
// below uses these offsets as plain numbers, so they must change together.
constexpr DWORD kHeader = 4 + 1 + 1 + 8 + 4;
constexpr DWORD kTag = 8;
constexpr DWORD kKeyBytes = 32;
constexpr char16_t kKeyPath[] = u"Software\\winsim\\Protect";
constexpr char16_t kKeyValue[] = u"Key";

// b must lie between 1 and 63; a shift by 64, as b = 0 would cause, is undefined.
std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void SipRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
  v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
}

// Reads little-endian whatever the host's byte order, by starting with the highest byte, p[7].
std::uint64_t Load64(const BYTE* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

std::uint64_t SipHash(const BYTE key[16], const BYTE* data, std::size_t size) {
  const std::uint64_t k0 = Load64(key), k1 = Load64(key + 8);
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
  const std::size_t whole = size - size % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = Load64(data + i);
    v3 ^= m;
    SipRound(v0, v1, v2, v3);
    SipRound(v0, v1, v2, v3);
    v0 ^= m;
  }
  // The last word is hashed even when no bytes are left over. It holds the low byte of the size on
  // top and up to 7 remaining bytes below: for 21 bytes, two whole words go first and 5 bytes land
  // here.
  std::uint64_t last = static_cast<std::uint64_t>(size & 0xff) << 56;
  for (std::size_t i = 0; i < size % 8; ++i) last |= static_cast<std::uint64_t>(data[whole + i]) << (8 * i);
  v3 ^= last;
  SipRound(v0, v1, v2, v3);
  SipRound(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  // Four closing rounds against two per word are the 4 and the 2 in SipHash-2-4.
  for (int i = 0; i < 4; ++i) SipRound(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

// The scope's key, made on first use when `make` is set. Without `make` nothing is created: a
// blob that is refused leaves the registry as it was.
bool ScopeKey(bool machine, bool make, BYTE key[kKeyBytes]) {
  HKEY root = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY handle = nullptr;
  const LSTATUS opened =
      make ? RegCreateKeyExW(root, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr)
           : RegOpenKeyExW(root, kKeyPath, 0, KEY_QUERY_VALUE, &handle);
  if (opened != ERROR_SUCCESS) return false;
  // size goes in as the buffer's capacity and comes back as the stored length, so a shorter value
  // or one of another type isn't taken as a key.
  DWORD type = 0, size = kKeyBytes;
  bool found = RegQueryValueExW(handle, kKeyValue, nullptr, &type, key, &size) == ERROR_SUCCESS &&
               type == REG_BINARY && size == kKeyBytes;
  if (!found && make) {
    std::random_device source;
    for (DWORD i = 0; i < kKeyBytes; ++i) key[i] = static_cast<BYTE>(source());
    // A key that couldn't be stored counts as a failure, because no later call could find it to
    // open the blob.
    found = RegSetValueExW(handle, kKeyValue, 0, REG_BINARY, key, kKeyBytes) == ERROR_SUCCESS;
  }
  RegCloseKey(handle);
  return found;
}

// XOR undoes itself, so the same call encrypts and decrypts. Each 8 bytes use the hash of nonce
// and block counter: 20 bytes take three blocks, the last using only 4 bytes of its stream. One
// nonce used twice under a key would repeat the keystream.
void ApplyKeystream(const BYTE key[16], const BYTE nonce[8], BYTE* data, DWORD size) {
  BYTE block[16];
  std::memcpy(block, nonce, 8);
  for (DWORD offset = 0, counter = 0; offset < size; offset += 8, ++counter) {
    for (int i = 0; i < 8; ++i) block[8 + i] = static_cast<BYTE>(static_cast<std::uint64_t>(counter) >> (8 * i));
    const std::uint64_t stream = SipHash(key, block, sizeof block);
    for (DWORD i = 0; i < 8 && offset + i < size; ++i) data[offset + i] ^= static_cast<BYTE>(stream >> (8 * i));
  }
}

// The entropy is joined to the sealed bytes for hashing only and isn't stored in the blob, so the
// caller must supply the same entropy to open it.
std::uint64_t Tag(const BYTE key[16], const BYTE* sealed, DWORD size, const DATA_BLOB* entropy) {
  std::vector<BYTE> text(sealed, sealed + size);
  if (entropy && entropy->pbData) text.insert(text.end(), entropy->pbData, entropy->pbData + entropy->cbData);
  return SipHash(key, text.data(), text.size());
}

// The caller owns the memory and releases it with LocalFree. out is written only on success.
bool HandOut(const std::vector<BYTE>& bytes, DATA_BLOB* out) {
  // An empty result still asks for one byte, so the caller gets a real pointer to free.
  auto* memory = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes.empty() ? 1 : bytes.size()));
  if (!memory) {
    SetLastError(ERROR_OUTOFMEMORY);
    return false;
  }
  if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
  out->pbData = memory;
  out->cbData = static_cast<DWORD>(bytes.size());
  return true;
}

}  // namespace

BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR, DATA_BLOB* pOptionalEntropy, PVOID,
                                                   CRYPTPROTECT_PROMPTSTRUCT*, DWORD dwFlags, DATA_BLOB* pDataOut) {
  if (!pDataIn || !pDataOut || (pDataIn->cbData && !pDataIn->pbData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool machine = (dwFlags & CRYPTPROTECT_LOCAL_MACHINE) != 0;
  BYTE key[kKeyBytes];
  if (!ScopeKey(machine, true, key)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::vector<BYTE> sealed(kHeader + pDataIn->cbData + kTag);
  std::memcpy(sealed.data(), kMagic, 4);
  sealed[4] = kVersion;
  // Recording the scope lets CryptUnprotectData choose the key without the caller's flags.
  sealed[5] = machine ? 1 : 0;
  std::random_device source;
  for (int i = 0; i < 8; ++i) sealed[6 + i] = static_cast<BYTE>(source());
  for (int i = 0; i < 4; ++i) sealed[14 + i] = static_cast<BYTE>(pDataIn->cbData >> (8 * i));
  if (pDataIn->cbData) std::memcpy(sealed.data() + kHeader, pDataIn->pbData, pDataIn->cbData);
  // Encryption has to come before the tag, which covers the encrypted bytes and can then be
  // checked without decrypting.
  ApplyKeystream(key, sealed.data() + 6, sealed.data() + kHeader, pDataIn->cbData);
  const std::uint64_t tag = Tag(key + 16, sealed.data(), kHeader + pDataIn->cbData, pOptionalEntropy);
  for (int i = 0; i < 8; ++i) sealed[kHeader + pDataIn->cbData + i] = static_cast<BYTE>(tag >> (8 * i));
  std::memset(key, 0, sizeof key);
  return HandOut(sealed, pDataOut) ? TRUE : FALSE;
}

BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                                     PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* pDataOut) {
  // The description is not kept when sealing, so there is none to return.
  if (ppszDataDescr) *ppszDataDescr = nullptr;
  if (!pDataIn || !pDataOut || (pDataIn->cbData && !pDataIn->pbData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE* in = pDataIn->pbData;
  const DWORD size = pDataIn->cbData;
  DWORD length = 0;
  if (size >= kHeader + kTag) for (int i = 0; i < 4; ++i) length |= static_cast<DWORD>(in[14 + i]) << (8 * i);
  // The size test comes first so that no byte of a short or null blob is read. A 31-byte blob must
  // state a length of exactly 5, that is 31 - 18 - 8.
  if (size < kHeader + kTag || std::memcmp(in, kMagic, 4) != 0 || in[4] != kVersion || in[5] > 1 ||
      length != size - kHeader - kTag) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  BYTE key[kKeyBytes];
  // The scope byte was checked to be 0 or 1 above. A missing key gives the same error as a damaged
  // blob.
  if (!ScopeKey(in[5] == 1, false, key)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::uint64_t stored = 0;
  for (int i = 7; i >= 0; --i) stored = (stored << 8) | in[kHeader + length + i];
  // Wrong entropy, another key or a changed byte all end here, before anything is decrypted.
  if (Tag(key + 16, in, kHeader + length, pOptionalEntropy) != stored) {
    std::memset(key, 0, sizeof key);
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::vector<BYTE> plain(in + kHeader, in + kHeader + length);
  ApplyKeystream(key, in + 6, plain.data(), length);
  std::memset(key, 0, sizeof key);
  const bool handed = HandOut(plain, pDataOut);
  // Clears the working copy of the plaintext; the caller's copy from HandOut is separate memory.
  std::fill(plain.begin(), plain.end(), BYTE{0});
  return handed ? TRUE : FALSE;
}
