// A value display that shows a fixed text instead of its value.
#pragma once

#include "gui/controls/cparam_display.h"

class CTextLabel : public CParamDisplay {
 public:
  CTextLabel(const CRect& size, const char* txt = nullptr, CBitmap* background = nullptr,
             long style = 0);
  ~CTextLabel() override;

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* name) const override;

  // Keeps a copy; null or empty clears the text. Does not mark the label dirty.
  virtual void setText(const char* txt);
  virtual const char* getText() const { return text; }

 protected:
  char* text = nullptr;
};
