/*
 * Copies the item list out of the platform drag when constructed and hands items out one at a time
 * through first and next. Each returned buffer is a malloc'ed, NUL-terminated copy that stays
 * valid only until the next call to first or next, or until destruction frees it.
 */
#include "gui/core/cdrag_container.h"

#include <cstdlib>
#include <cstring>

CDragContainer::CDragContainer(void* drag) : platformDrag(drag) {
  if (drag) items = *static_cast<const DragItemList*>(drag);
  itemCount = static_cast<long>(items.size());
}

CDragContainer::~CDragContainer() { std::free(lastItemData); }

long CDragContainer::getType(long index) const {
  if (index < 0 || index >= itemCount) return kDragItemUnknown;
  return items[static_cast<std::size_t>(index)].type;
}

void* CDragContainer::first(long& size, long& type) {
  iterator = 0;
  return next(size, type);
}

void* CDragContainer::next(long& size, long& type) {
  std::free(lastItemData);
  lastItemData = nullptr;
  size = 0;
  type = kDragItemUnknown;
  // Past the last item, the result is null with size 0 and the unknown type, and the previous
  // buffer is already freed.
  if (iterator < 0 || iterator >= itemCount) return nullptr;
  const DragItem& item = items[static_cast<std::size_t>(iterator++)];
  lastItemData = static_cast<char*>(std::malloc(item.data.size() + 1));
  if (!lastItemData) return nullptr;
  std::memcpy(lastItemData, item.data.data(), item.data.size());
  lastItemData[item.data.size()] = '\0';
  size = static_cast<long>(item.data.size());
  type = item.type;
  return lastItemData;
}
