/*
 * Holds the process-wide editor factory atomically and builds editors through it, or answers null
 * without one.
 */
#include "vorn_editor_link.h"

#include <atomic>

namespace {
std::atomic<VornEditorFactory> gFactory{nullptr};
}  // namespace

void installVornEditorFactory(VornEditorFactory factory) { gFactory.store(factory); }

VornEditorLink* createVornEditor(VornBrassvelour& effect) {
  // One load, so the null check and the call see the same factory.
  const VornEditorFactory factory = gFactory.load();
  return factory ? factory(effect) : nullptr;
}
