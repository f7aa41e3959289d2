// A passive control that shows its value as text, turned into a string by a
// callback of its owner (or printed with two decimals), over a filled,
// framed or bitmap background.
#pragma once

#include "gui/controls/ccontrol.h"
#include "gui/core/ccolor.h"

// Style bits of value displays (and the menus built on them).
enum CParamDisplayStyle {
  kShadowText = 1 << 2,
  k3DIn = 1 << 7,
  k3DOut = 1 << 8,
  kNoTextStyle = 1 << 11,
  kNoDrawStyle = 1 << 12,
  kNoFrame = 1 << 14,
};

class CParamDisplay : public CControl {
 public:
  using StringConvert = void (*)(float value, char* text);
  using StringConvertWithData = void (*)(float value, char* text, void* data);
  using String2FloatConvert = void (*)(char* text, float& value);

  // Room a converter may fill, terminator included.
  static constexpr int kTextBufferSize = 256;

  CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* name) const override;

  virtual void setFont(CFont fontID);
  virtual void setFontColor(CColor color);
  virtual void setBackColor(CColor color);
  virtual void setFrameColor(CColor color);
  virtual void setShadowColor(CColor color);
  virtual void setHoriAlign(CHoriTxtAlign align);
  virtual void setStringConvert(StringConvert convert);
  virtual void setStringConvert(StringConvertWithData convert, void* data);
  virtual void setString2FloatConvert(String2FloatConvert convert);
  virtual void setStyle(long val);
  virtual void setTxtFace(CTxtFace val);
  virtual void setTextTransparency(bool val) { textTransparency = val; }

  long getStyle() const { return style; }
  CFont getFont() const { return font; }
  CColor getFontColor() const { return fontColor; }
  CColor getBackColor() const { return backColor; }
  CColor getFrameColor() const { return frameColor; }

  // Background, edges and `text` (null: none) clipped to the control.
  void drawText(CDrawContext* context, const char* text, CBitmap* newBackground = nullptr);

 protected:
  StringConvert stringConvert = nullptr;
  StringConvertWithData stringConvertWithData = nullptr;
  String2FloatConvert string2FloatConvert = nullptr;
  void* convertData = nullptr;
  CHoriTxtAlign horiAlign = kAlignCenter;
  long style = 0;
  CFont font = kFontNormal;
  long txtFace = 0;
  CColor fontColor = kWhiteCColor;
  CColor backColor = kBlackCColor;
  CColor frameColor = kBlackCColor;
  CColor shadowColor = kRedCColor;
  bool textTransparency = true;
};
