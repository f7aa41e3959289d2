/*
 * Asks POSIX for the page size and counts resident pages from the per-page bytes mincore fills in.
 */
#include "resident_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

std::size_t pageBytes() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

std::size_t residentPages(const void* start, std::size_t bytes) {
  const std::size_t page = pageBytes();
  // One byte per page, rounded up: 5000 bytes at 4096-byte pages gives 2.
  std::vector<unsigned char> pages((bytes + page - 1) / page);
  EXPECT_EQ(mincore(const_cast<void*>(start), bytes, pages.data()), 0);
  return static_cast<std::size_t>(
      std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
}
