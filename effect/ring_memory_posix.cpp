#include "ring_memory.h"

#include <sys/mman.h>
#include <unistd.h>

RingMemory::RingMemory(std::size_t floats) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = floats * sizeof(float);
  const std::size_t dataBytes = (bytes + page - 1) / page * page;
  // One page more, left inaccessible after the ring, so that a write past its
  // end faults at once instead of corrupting other memory.
  const std::size_t mapped = dataBytes + page;
  void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return;
  char* guard = static_cast<char*>(base) + dataBytes;
  if (mprotect(guard, page, PROT_NONE) != 0) {
    munmap(base, mapped);
    return;
  }
#if defined(MADV_NOHUGEPAGE)
  // Small pages: each first write then zeroes 4 KiB, never 2 MiB at once on
  // the audio thread.
  madvise(base, dataBytes, MADV_NOHUGEPAGE);
#endif
  mapping_ = base;
  mappedBytes_ = mapped;
  data_ = reinterpret_cast<float*>(guard - bytes);  // the ring ends at the guard page
}

void RingMemory::release() {
  if (mapping_) munmap(mapping_, mappedBytes_);
  mapping_ = nullptr;
  mappedBytes_ = 0;
  data_ = nullptr;
}
