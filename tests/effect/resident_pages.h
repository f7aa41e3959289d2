// How much of a range of memory the system has made resident, asked in the
// platform's own way (resident_pages_posix.cpp, resident_pages_win32.cpp).
#pragma once

#include <cstddef>

// The system's page size in bytes.
std::size_t pageBytes();

// How many pages of the `bytes` from `start` (page-aligned) are resident.
std::size_t residentPages(const void* start, std::size_t bytes);
