#include "ring_memory.h"

#include <windows.h>

RingMemory::RingMemory(std::size_t floats) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  const std::size_t bytes = floats * sizeof(float);
  const std::size_t dataBytes = (bytes + page - 1) / page * page;
  // The span is reserved with one page more, and only the ring's pages are
  // committed: the page after the ring stays inaccessible, so that a write
  // past its end faults at once instead of corrupting other memory.
  // Committed pages are zero-filled on first touch, one page at a time.
  const std::size_t reserved = dataBytes + page;
  void* base = VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS);
  if (!base) return;
  if (dataBytes > 0 && !VirtualAlloc(base, dataBytes, MEM_COMMIT, PAGE_READWRITE)) {
    VirtualFree(base, 0, MEM_RELEASE);
    return;
  }
  char* guard = static_cast<char*>(base) + dataBytes;
  mapping_ = base;
  mappedBytes_ = reserved;
  data_ = reinterpret_cast<float*>(guard - bytes);  // the ring ends at the guard page
}

void RingMemory::release() {
  if (mapping_) VirtualFree(mapping_, 0, MEM_RELEASE);
  mapping_ = nullptr;
  mappedBytes_ = 0;
  data_ = nullptr;
}
