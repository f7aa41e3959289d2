/*
 * Renders a control's float value as text. draw turns the value into a string in a local buffer
 * and hands it to drawText, which paints the background, optional bevelled edges and the text,
 * clipped to the control. The converter is chosen in order: first the one taking owner data, then
 * the plain one, otherwise two-decimal formatting. Each look setter marks the control dirty only
 * when its value really changes, so repeating the same value asks for no redraw.
 */
#include "gui/controls/cparam_display.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, long style)
    : CControl(size, nullptr, 0, background), style(style) {
  backOffset = CPoint(0, 0);
  // A display styled not to draw starts clean, so construction alone asks for no redraw.
  if (style & kNoDrawStyle) setDirty(false);
}

bool CParamDisplay::isTypeOf(const char* name) const {
  // The null check comes before strcmp. Any other name is passed to the base chain, so this
  // display also answers to every name CControl accepts.
  return (name && std::strcmp(name, "CParamDisplay") == 0) || CControl::isTypeOf(name);
}

void CParamDisplay::setFont(CFont fontID) {
  if (font != fontID) setDirty(true);
  font = fontID;
}

void CParamDisplay::setTxtFace(CTxtFace val) {
  if (txtFace != val) setDirty(true);
  txtFace = val;
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align) {
  if (horiAlign != align) setDirty(true);
  horiAlign = align;
}

void CParamDisplay::setStyle(long val) {
  if (style != val) setDirty(true);
  style = val;
}

void CParamDisplay::setFontColor(CColor color) {
  // Only == is used on CColor, hence the negation instead of !=.
  if (!(fontColor == color)) setDirty(true);
  fontColor = color;
}

void CParamDisplay::setBackColor(CColor color) {
  if (!(backColor == color)) setDirty(true);
  backColor = color;
}

void CParamDisplay::setFrameColor(CColor color) {
  if (!(frameColor == color)) setDirty(true);
  frameColor = color;
}

void CParamDisplay::setShadowColor(CColor color) {
  if (!(shadowColor == color)) setDirty(true);
  shadowColor = color;
}

// draw uses this converter only while no data-taking converter is set through the other overload.
void CParamDisplay::setStringConvert(StringConvert convert) { stringConvert = convert; }

void CParamDisplay::setStringConvert(StringConvertWithData convert, void* data) {
  stringConvertWithData = convert;
  convertData = data;
}

void CParamDisplay::setString2FloatConvert(String2FloatConvert convert) {
  string2FloatConvert = convert;
}

void CParamDisplay::draw(CDrawContext* context) {
  // Converters write up to the buffer's size; the spare byte keeps the text
  // terminated even when one writes exactly that much.
  char text[kTextBufferSize + 1] = {};
  // The fallback gives a field at least two wide with two decimals. For example, 0.5f gives "0.50"
  // and 3.14159f gives "3.14".
  if (stringConvertWithData)
    stringConvertWithData(value, text, convertData);
  else if (stringConvert)
    stringConvert(value, text);
  else
    std::snprintf(text, kTextBufferSize, "%2.2f", value);
  text[kTextBufferSize] = 0;
  drawText(context, text, nullptr);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* newBackground) {
  // Dirty is cleared before the style check, so even a display that never paints counts as
  // redrawn.
  setDirty(false);
  if (style & kNoDrawStyle) return;

  // A bitmap passed in replaces the control's own background for this call only.
  CBitmap* image = newBackground ? newBackground : background;
  if (image) {
    drawImage(context, image, backOffset);
  } else if (!transparencyEnabled) {
    context->setFillColor(backColor);
    context->fillRect(size);
    if (!(style & (kNoFrame | k3DIn | k3DOut))) {
      context->setFrameColor(frameColor);
      context->drawRect(size, kDrawStyleStroked);
    }
  }

  // The left and top edges take one colour and the right and bottom edges the other. k3DIn uses
  // backColor and then frameColor, and k3DOut the reverse. For a control at 0,0,100,20, the top
  // line runs at y 1 from x 0 to 99.
  if (style & (k3DIn | k3DOut)) {
    const std::int32_t l = size.left, t = size.top, r = size.right, b = size.bottom;
    context->setLineWidth(1);
    context->setFrameColor((style & k3DIn) ? backColor : frameColor);
    context->moveTo(CPoint(l, b - 1));
    context->lineTo(CPoint(l, t + 1));
    context->lineTo(CPoint(r - 1, t + 1));
    context->setFrameColor((style & k3DIn) ? frameColor : backColor);
    context->moveTo(CPoint(r - 1, t + 1));
    context->lineTo(CPoint(r - 1, b - 1));
    context->lineTo(CPoint(l, b - 1));
  }

  if ((style & kNoTextStyle) || !text) return;

  // The clip is narrowed to where the control and the current clip overlap, then restored after
  // drawing, so the text stays within both.
  CRect savedClip;
  context->getClipRect(savedClip);
  CRect clip = size;
  context->setClipRect(clip.bound(savedClip));
  context->setFont(font, 0, txtFace);
  const short opaque = textTransparency ? 0 : 1;
  // The shadow is the same string one pixel right and down, drawn first so the main text covers
  // it.
  if (style & kShadowText) {
    CRect shadowRect = size;
    shadowRect.offset(1, 1);
    context->setFontColor(shadowColor);
    context->drawString(text, shadowRect, opaque, horiAlign);
  }
  context->setFontColor(fontColor);
  context->drawString(text, size, opaque, horiAlign);
  context->setClipRect(savedClip);
}
