// The items of a drag in progress, as views see them: each one a file path
// or a text. The window-system layer collects the items (XDND) into a
// DragItemList and hands its address to the container.
#pragma once

#include <string>
#include <vector>

#include "gui/core/creference_counter.h"

enum CDragItemType { kDragItemFile = 0, kDragItemText = 1, kDragItemUnknown = -1 };

struct DragItem {
  long type = kDragItemUnknown;
  std::string data;  // a file's path, or the text
};

using DragItemList = std::vector<DragItem>;

class CDragContainer : public CReferenceCounter {
 public:
  // `platformDrag` points at a DragItemList (or is null: no items); the items
  // are copied, so the list need not outlive the container.
  explicit CDragContainer(void* platformDrag);
  ~CDragContainer() override;

  CDragContainer(const CDragContainer&) = delete;
  CDragContainer& operator=(const CDragContainer&) = delete;

  long getCount() const { return itemCount; }
  // Type of the item at 0-based `index`; kDragItemUnknown outside the list.
  long getType(long index) const;
  // Restarts at the first item.
  void* first(long& size, long& type);
  // The next item's data, zero-terminated, valid until the next call of
  // first/next or the container's end; null after the last item.
  void* next(long& size, long& type);

 protected:
  void* platformDrag = nullptr;
  long itemCount = 0;
  long iterator = 0;
  char* lastItemData = nullptr;

 private:
  DragItemList items;
};
