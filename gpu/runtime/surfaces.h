// The surfaces and buffers that kernels read and write.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "gpu/runtime/luma_plane.h"
#include "gpu/runtime/object_table.h"
#include "primitives/rounding.h"

namespace H265Enc::StandIn {

// Lets a caller ask for the index of a surface, which it can then bind as a kernel argument.
template <typename Interface>
class Surface : public Callable<Interface> {
 public:
  using Callable<Interface>::Callable;

  KrStatus QueryIndex(KrSurfaceIndex& index) override {
    // The index is the same handle under which ObjectTable::Create stored the object, so Find
    // accepts it.
    return this->objects_.Answer([&] { index = HandleOf(this); });
  }
};

// No kernel looks at chroma, so none is kept.
class GpuSurface2D final : public Surface<KrGpuSurface2D> {
 public:
  GpuSurface2D(ObjectTable& objects, GpuExtent size) : Surface(objects), luma(size) {}

  LumaPlane luma;
};

class GpuBuffer final : public Surface<KrGpuBuffer> {
 public:
  GpuBuffer(ObjectTable& objects, size_t size) : Surface(objects), bytes(size) {}

  KrStatus WriteSurface(const uint8_t* data, KrEvent*, uint64_t size) override {
    return objects_.Answer([&] {
      // The source must cover the whole buffer. Bytes beyond the buffer's size are ignored, and a
      // shorter source fails the call.
      Require(data && size >= bytes.size());
      std::copy_n(data, bytes.size(), bytes.begin());
    });
  }

  std::vector<uint8_t> bytes;
};

// Refers to the caller's memory without owning it, so that memory must outlive every use of the
// buffer.
class SysMemBuffer final : public Surface<KrSysMemBuffer> {
 public:
  SysMemBuffer(ObjectTable& objects, std::span<std::byte> callersMemory) : Surface(objects), memory(callersMemory) {}

  const std::span<std::byte> memory;
};

class SysMemSurface2D final : public Surface<KrSysMemSurface2D> {
 public:
  // Rows start at multiples of 64 bytes: a row of 100 bytes takes 128. The 64-bit type keeps the
  // rounding of a very long row from wrapping.
  static constexpr uint64_t PitchOf(uint32_t rowBytes) { return AlignUp<uint64_t>(rowBytes, kRowAlignment); }

  SysMemSurface2D(ObjectTable& objects, void* memory, uint32_t rowBytes, uint32_t rows)
      : Surface(objects), memory_(static_cast<std::byte*>(memory)), rowBytes_(rowBytes), rows_(rows) {}

  template <typename Element>
  Element& At(uint32_t column, uint32_t row) const {
    // Columns count elements, not bytes. A row of 100 bytes holds 12 elements of 8 bytes, so
    // column 12 already throws InvalidCall.
    Require(column < rowBytes_ / sizeof(Element) && row < rows_);
    return reinterpret_cast<Element*>(memory_ + row * PitchOf(rowBytes_))[column];
  }

 private:
  static constexpr uint64_t kRowAlignment = 64;

  std::byte* const memory_;
  const uint32_t rowBytes_;
  const uint32_t rows_;
};

// A frame with the reference that the kernels search: the first forward one, if there is any.
class SearchIndex final : public KrObject, public Object {
 public:
  // Keeps only the handles and looks nothing up, so the surfaces may be gone by the time the index
  // is used.
  SearchIndex(KrSurfaceIndex frameSurface, KrSurfaceIndex referenceSurface)
      : frame(frameSurface), reference(referenceSurface) {}

  const KrSurfaceIndex frame;
  const KrSurfaceIndex reference;
};

}  // namespace H265Enc::StandIn
