// The library's cipher contexts. The store keeps a password as the user typed it; mode 4 (and
// mode 2, which insists on the authentication user of parameter 256) seals it into the exchange
// form, a mode tag and the bytes masked, and mode 1 opens that form into the text the driver's
// items hold. Real forms are the library's business; the driver relies only on the calls and
// their two-call lengths, which this keeps.
#include "cipher.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "field_store.h"
#include "winsim/win32.h"

namespace orvjc {
namespace {

namespace jc = zema::jobcode;

constexpr BYTE kMask = 0x5A;

struct Context {
  DWORD mode = 0;
  bool credentials = false;
};

struct State {
  std::mutex lock;
  std::map<jc::CipherContext, Context> contexts;
  jc::CipherContext next = 0x43500000000001ull;
};

State& Shared() {
  static State state;
  return state;
}

DWORD WINAPI Open(DWORD mode, jc::CipherContext* context) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!context) return ERROR_INVALID_PARAMETER;
  *context = 0;
  NoteCall("cipher open mode=" + std::to_string(mode));
  if (mode != jc::kCipherToItem && mode != jc::kCipherSecureStore && mode != jc::kCipherStore)
    return ERROR_INVALID_PARAMETER;
  const jc::CipherContext handle = state.next++;
  state.contexts[handle].mode = mode;
  *context = handle;
  return 0;
}

DWORD WINAPI Close(jc::CipherContext context) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  NoteCall("cipher close");
  return state.contexts.erase(context) ? 0 : ERROR_INVALID_HANDLE;
}

DWORD WINAPI SetParameter(jc::CipherContext handle, DWORD id, const void* data, DWORD length) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  auto it = state.contexts.find(handle);
  if (it == state.contexts.end()) return ERROR_INVALID_HANDLE;
  NoteCall("cipher parameter " + std::to_string(id) + " length=" + std::to_string(length));
  if (id != jc::kCipherParameterCredentials || !data || length != sizeof(jc::CipherCredentials))
    return ERROR_INVALID_PARAMETER;
  jc::CipherCredentials credentials{};
  std::memcpy(&credentials, data, sizeof credentials);
  if (!credentials.user_name || !*credentials.user_name) return ERROR_INVALID_PARAMETER;
  it->second.credentials = true;
  return 0;
}

DWORD WINAPI Transform(jc::CipherContext handle, const void* input, DWORD input_length, void* output,
                       DWORD output_size, DWORD* length) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (length) *length = 0;
  auto it = state.contexts.find(handle);
  if (it == state.contexts.end()) return ERROR_INVALID_HANDLE;
  if (!length || (!input && input_length) || input_length > jc::kLargestValueBytes) return ERROR_INVALID_PARAMETER;
  if (output) NoteCall("cipher transform mode=" + std::to_string(it->second.mode) + " length=" + std::to_string(input_length));
  if (Switch(u"RefuseTransform")) return ERROR_ACCESS_DENIED;
  const auto* in = static_cast<const BYTE*>(input);
  std::vector<BYTE> result;
  if (it->second.mode == jc::kCipherToItem) {
    // Only a sealed form opens.
    if (input_length < 1 || (in[0] != jc::kCipherSecureStore && in[0] != jc::kCipherStore)) return ERROR_INVALID_DATA;
    for (DWORD i = 1; i < input_length; ++i) result.push_back(in[i] ^ kMask);
  } else {
    if (it->second.mode == jc::kCipherSecureStore && !it->second.credentials) return ERROR_INVALID_PARAMETER;
    result.push_back(static_cast<BYTE>(it->second.mode));
    for (DWORD i = 0; i < input_length; ++i) result.push_back(in[i] ^ kMask);
  }
  *length = static_cast<DWORD>(result.size());
  if (!output) return 0;
  if (output_size < result.size()) return ERROR_MORE_DATA;
  std::memcpy(output, result.data(), result.size());
  volatile BYTE* wipe = result.data();
  for (std::size_t i = 0; i < result.size(); ++i) wipe[i] = 0;
  return 0;
}

}  // namespace

jc::CipherInterface* MakeCipherTable() {
  return new jc::CipherInterface{sizeof(jc::CipherInterface), jc::kCipherInterfaceVersion, Open, Close, SetParameter,
                                 Transform};
}

}  // namespace orvjc
