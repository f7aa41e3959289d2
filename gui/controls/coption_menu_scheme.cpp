/*
 * Measures and paints pop-up items one at a time, from the scheme's public colours and font.
 * getItemSize gives the room an item needs, and drawItem fills a given rectangle, starting with
 * drawItemBack.
 */
#include "gui/controls/coption_menu_scheme.h"

#include <cstring>
#include <string>

#include "gui/core/cdraw_context.h"

namespace {

constexpr CPoint kSeparatorSize{6, 9};
constexpr int kHorizontalPadding = 36;
constexpr std::uint8_t kSeparatorAlpha = 150;

}  // namespace

COptionMenuScheme::COptionMenuScheme()
    : backgroundColor(kGreyCColor),
      selectionColor(kBlueCColor),
      textColor(kBlackCColor),
      hiliteTextColor(kWhiteCColor),
      disableTextColor(kWhiteCColor) {}

// Needs a context, except for separators, which have a fixed size.
void COptionMenuScheme::getItemSize(const char* text, CDrawContext* context, CPoint& size) {
  if (text && std::strcmp(text, "-") == 0) {
    size = kSeparatorSize;
    return;
  }
  context->setFont(font);
  const char* tab = text ? std::strchr(text, '\t') : nullptr;
  const std::string label = tab ? std::string(text, tab) : std::string(text ? text : "");
  // The width is the label plus padding and, with a tab, the shortcut column: a 40-pixel label
  // with a tab gives 40 + 36 + 50 = 126. The height is always kItemHeight.
  long width = context->getStringWidth(label.c_str()) + kHorizontalPadding;
  if (tab) width += kShortcutWidth;
  size = CPoint(static_cast<std::int32_t>(width), kItemHeight);
}

void COptionMenuScheme::drawItemBack(CDrawContext* context, const CRect& rect, bool highlighted) {
  context->setFillColor(highlighted ? selectionColor : backgroundColor);
  context->fillRect(rect);
}

void COptionMenuScheme::drawItem(const char* text, long, long state, CDrawContext* context,
                                 const CRect& rect) {
  const bool highlighted = (state & kItemHighlighted) != 0;
  // The background is painted first, even when the text is null.
  drawItemBack(context, rect, highlighted);
  if (!text) return;
  if (std::strcmp(text, "-") == 0) {
    // A separator is a dark line over a light one, both half-transparent, across the item less 2
    // pixels on each side.
    const std::int32_t y = rect.top + (rect.bottom - rect.top) / 2;
    CColor dark = kBlackCColor, light = kWhiteCColor;
    dark.alpha = light.alpha = kSeparatorAlpha;
    context->setFrameColor(dark);
    context->moveTo(CPoint(rect.left + 2, y - 1));
    context->lineTo(CPoint(rect.right - 2, y - 1));
    context->setFrameColor(light);
    context->moveTo(CPoint(rect.left + 2, y));
    context->lineTo(CPoint(rect.right - 2, y));
    return;
  }
  if (state & kItemChecked) {
    context->setFillColor(highlighted ? hiliteTextColor : textColor);
    // The check mark is an 8 by 8 dot in the indent column, in the text colour.
    context->fillEllipse(CRect(rect.left + 6, rect.top + 4, rect.left + 14, rect.top + 12));
  }
  CRect textRect = rect;
  textRect.left += kTextIndent;
  context->setFont(font);
  // Disabled takes precedence over highlighted.
  context->setFontColor((state & kItemDisabled) ? disableTextColor
                        : highlighted           ? hiliteTextColor
                                                : textColor);
  const char* tab = std::strchr(text, '\t');
  if (!tab) {
    context->drawString(text, textRect, 0, kAlignLeft);
    return;
  }
  const std::string label(text, tab);
  context->drawString(label.c_str(), textRect, 0, kAlignLeft);
  CRect shortcutRect = textRect;
  // The shortcut is drawn in the rightmost kShortcutWidth pixels of the text area.
  shortcutRect.left = shortcutRect.right - kShortcutWidth;
  context->drawString(tab + 1, shortcutRect, 0, kAlignLeft);
}
