// Colours, a font and the drawing of pop-up menu items.
#pragma once

#include "gui/core/ccolor.h"
#include "gui/core/cdraw_types.h"
#include "gui/core/cpoint.h"
#include "gui/core/crect.h"
#include "gui/core/creference_counter.h"

class CDrawContext;

// State bits of drawItem.
enum COptionMenuItemState { kItemChecked = 1, kItemDisabled = 2, kItemHighlighted = 4 };

class COptionMenuScheme : public CReferenceCounter {
 public:
  COptionMenuScheme();

  // Width and height of an item showing `text` ("-" is a separator).
  virtual void getItemSize(const char* text, CDrawContext* context, CPoint& size);
  // Draws an item; a tab in `text` puts what follows it in the shortcut column.
  virtual void drawItem(const char* text, long itemId, long state, CDrawContext* context,
                        const CRect& rect);
  virtual void drawItemBack(CDrawContext* context, const CRect& rect, bool highlighted);

  CColor backgroundColor;
  CColor selectionColor;
  CColor textColor;
  CColor hiliteTextColor;
  CColor disableTextColor;
  CFont font = kFontSmall;

  // Room of the check mark column on the left and of the shortcut column.
  static constexpr int kTextIndent = 18;
  static constexpr int kShortcutWidth = 50;
  static constexpr int kItemHeight = 18;
};
