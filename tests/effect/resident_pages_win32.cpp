/*
 * Takes the page size from GetSystemInfo and counts resident pages by asking QueryWorkingSetEx
 * about each page's address, then adding up the Valid bits.
 */
#include "resident_pages.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <psapi.h>  // after windows.h, which it needs

#include <vector>

std::size_t pageBytes() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return system.dwPageSize;
}

std::size_t residentPages(const void* start, std::size_t bytes) {
  const std::size_t page = pageBytes();
  // One record per page, rounded up; the query reads each record's address and fills in its
  // attributes.
  std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages((bytes + page - 1) / page);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i].VirtualAddress = const_cast<char*>(static_cast<const char*>(start)) + i * page;
  }
  EXPECT_TRUE(QueryWorkingSetEx(GetCurrentProcess(), pages.data(),
                                static_cast<DWORD>(pages.size() * sizeof(pages[0]))));
  std::size_t resident = 0;
  for (const auto& p : pages) resident += p.VirtualAttributes.Valid;
  return resident;
}
