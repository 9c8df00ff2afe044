// The bytes an image lives in, and those of the text it is compiled from. The cache load and the
// compile read the whole file into them, so they are made without the zero fill a plain byte
// vector would write first: the read writes every byte, and a short read refuses the file before
// any byte is looked at.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zema {

// Leaves a value-initialised element uninitialised; any other construction is the usual one.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

using ImageBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;
// A model description's text as the compile reads it: the read writes every byte as well.
using ModelTextBytes = std::vector<char, UninitialisedAllocator<char>>;

}  // namespace zema
