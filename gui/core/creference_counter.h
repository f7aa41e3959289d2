// Intrusive reference counting shared by views, bitmaps, drawing contexts and
// drag containers. Born with one reference held by the creator; whoever keeps
// a pointer calls remember, whoever drops one calls forget. Only the UI thread
// touches it, so the count is a plain integer.
#pragma once

#include <cstdint>

class CReferenceCounter {
 public:
  CReferenceCounter() = default;
  CReferenceCounter(const CReferenceCounter&) = delete;
  CReferenceCounter& operator=(const CReferenceCounter&) = delete;
  virtual ~CReferenceCounter() = default;

  // Drops one reference; the last one destroys the object.
  virtual void forget() {
    if (--referenceCount == 0) delete this;
  }
  // Adds one reference.
  virtual void remember() { ++referenceCount; }

  std::int32_t getNbReference() const { return referenceCount; }

 protected:
  std::int32_t referenceCount = 1;
};
