/*
 * Keeps its own heap copy of the label text and draws it through the inherited drawText in place
 * of a formatted value. The copy is freed when replaced and in the destructor.
 */
#include "gui/controls/ctext_label.h"

#include <cstdlib>
#include <cstring>

CTextLabel::CTextLabel(const CRect& size, const char* txt, CBitmap* background, long style)
    : CParamDisplay(size, background, style) {
  setText(txt);
}

CTextLabel::~CTextLabel() { std::free(text); }

bool CTextLabel::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "CTextLabel") == 0) || CParamDisplay::isTypeOf(name);
}

void CTextLabel::setText(const char* txt) {
  std::free(text);
  text = nullptr;
  // For empty input, text stays null and drawText paints only the background.
  if (txt && *txt) text = strdup(txt);
}

void CTextLabel::draw(CDrawContext* context) {
  drawText(context, text, nullptr);
  setDirty(false);
}
