// Replies and events from XCB are malloc'ed; this holds one and frees it.
#pragma once

#include <cstdlib>
#include <memory>

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;
