#include "gui/core/cdraw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gui/core/cframe.h"
#include "gui/core/font_resolver.h"
#include "gui/core/point_angle.h"

const char* const gMacXfontNames[kNumStandardFonts] = {"Helvetica", "Helvetica", "Helvetica",
                                                       "Helvetica", "Helvetica", "Helvetica",
                                                       "Helvetica", "Symbol"};
const long gStandardFontSize[kNumStandardFonts] = {12, 18, 14, 12, 10, 9, 9, 12};

namespace {

constexpr double kPi = 3.141592653589793;
// Clip of a context that belongs to no frame.
constexpr CRect kFramelessClip{0, 0, 1000, 1000};
// Largest text size drawn. FreeType fails far above it (past 65535 pixels per
// em), and cairo then marks the shared font face as failed for the rest of
// the process, so that no context could draw that face again.
constexpr long kMaxFontSizePixels = 32767;

// Length of the UTF-8 sequence at `p` when it encodes a character cairo
// accepts, else 0. cairo refuses overlong forms, surrogates, code points past
// U+10FFFF and the noncharacters, and a refused string would put the whole
// cairo context into a lasting error state.
int acceptedUtf8Length(const unsigned char* p) {
  const unsigned lead = p[0];
  if (lead < 0x80) return 1;
  int length = 0;
  std::uint32_t code = 0;
  std::uint32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // Stops at the terminating zero, which is no continuation byte.
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  const bool surrogate = (code & 0xFFFFF800u) == 0xD800;
  const bool nonCharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
  if (code < smallest || code > 0x10FFFF || surrogate || nonCharacter) return 0;
  return length;
}

// Labels arrive as bytes; cairo wants UTF-8. Valid UTF-8 passes unchanged,
// any other byte is taken as Latin-1 so that no text is dropped.
std::string toUtf8(const char* text) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (const int length = acceptedUtf8Length(p)) {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
    } else {
      out += static_cast<char>(0xC0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3F));
      ++p;
    }
  }
  return out;
}

// Adds an elliptic arc around `center` with radii rx, ry, from `startDegrees`
// to `endDegrees`, going towards decreasing angles in the surface's y-down
// space, i.e. counter-clockwise on screen. The path stays in the context.
// Angles that are not finite draw nothing (cairo would abort on them), and a
// sweep of more than one turn is drawn as one turn, which looks the same.
void addOvalToPath(cairo_t* cr, const CPoint& center, float rx, float ry, float startDegrees,
                   float endDegrees) {
  if (!std::isfinite(startDegrees) || !std::isfinite(endDegrees)) return;
  double sweepDegrees = std::min(double(startDegrees) - double(endDegrees), 360.0);
  if (sweepDegrees < 0) sweepDegrees = std::fmod(sweepDegrees, 360.0);  // cairo takes it from there
  const double startTurn = std::fmod(double(startDegrees), 360.0);
  const double start = startTurn * kPi / 180.0;
  const double end = (startTurn - sweepDegrees) * kPi / 180.0;
  cairo_save(cr);
  cairo_translate(cr, center.h, center.v);
  cairo_scale(cr, rx, ry);
  cairo_move_to(cr, std::cos(start), std::sin(start));
  cairo_arc_negative(cr, 0, 0, 1, start, end);
  cairo_restore(cr);
}

}  // namespace

CDrawContext::CDrawContext(CFrame* frame, cairo_surface_t* systemContext, void* window)
    : systemContext(systemContext), window(window), frame(frame) {
  clipRect = frameBounds();
  if (frame && (systemContext || window)) {
    // The frame owns its own window, so its view starts at the window's
    // origin; only scrolling moves it.
    const CPoint scroll = frame->getScrollOffset();
    screenOffset = {0, 0};
    clipRect = CRect(0, 0, frame->getWidth(), frame->getHeight()).offset(scroll.h, scroll.v);
  }
  cairo_surface_t* target = systemContext;
  CFramePlatform* platform = frame ? frame->getPlatform() : nullptr;
  if (!target && window && platform) target = platform->drawingSurface();
  // What is drawn on the platform's surface (the window's back buffer) is
  // presented through the platform.
  drawsOnPlatformSurface = target && platform && target == platform->drawingSurface();
  if (target) {
    attachSurface(target);
    if (cairo && frame) {
      frame->setCurrentContext(this);
      registeredWithFrame = true;
    }
  }
  applyDefaults();
}

CDrawContext::~CDrawContext() {
  synchronizeCGContext();
  detachSurface();
  if (registeredWithFrame && frame && frame->getCurrentContext() == this)
    frame->setCurrentContext(nullptr);
}

void CDrawContext::frameDestroyed() {
  synchronizeCGContext();
  frame = nullptr;
  registeredWithFrame = false;
  drawsOnPlatformSurface = false;
}

void CDrawContext::applyDefaults() {
  needsSync = false;
  setFrameColor(kWhiteCColor);
  setLineStyle(kSolidLineStyle);
  setLineWidth(1);
  setFillColor(kBlackCColor);
  setFontColor(kWhiteCColor);
  setFont(kFontSystem, 0, 0);
  setDrawMode(kAliasedDrawMode);
}

void CDrawContext::attachSurface(cairo_surface_t* target) {
  detachSurface();
  if (!target || cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) return;
  cairo_t* cr = cairo_create(target);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return;
  }
  surface = cairo_surface_reference(target);
  cairo = cr;
}

void CDrawContext::detachSurface() {
  if (cairo) cairo_destroy(cairo);
  if (surface) cairo_surface_destroy(surface);
  cairo = nullptr;
  surface = nullptr;
}

CRect CDrawContext::frameBounds() const {
  if (!frame) return kFramelessClip;
  CRect bounds;
  frame->getViewSize(bounds);
  return bounds;
}

void CDrawContext::forget() {
  if (needsSync && cairo) synchronizeCGContext();
  CReferenceCounter::forget();
}

// cairo errors are sticky: a cairo context that met one draws nothing ever
// after. Nothing lasting lives in it (every operation applies the state it
// needs), so a fresh one on the same surface takes its place.
void CDrawContext::renewCairoAfterError() {
  if (!cairo || cairo_status(cairo) == CAIRO_STATUS_SUCCESS) return;
  cairo_destroy(cairo);
  cairo = cairo_create(surface);
  if (cairo_status(cairo) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cairo);
    cairo = nullptr;
  }
}

cairo_t* CDrawContext::beginCairo() {
  renewCairoAfterError();
  if (!cairo) return nullptr;
  cairo_save(cairo);
  cairo_new_path(cairo);
  cairo_rectangle(cairo, clipRect.left, clipRect.top, clipRect.width(), clipRect.height());
  cairo_clip(cairo);
  cairo_set_antialias(
      cairo, drawMode == kAntialiasedDrawMode ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  return cairo;
}

void CDrawContext::releaseCairo(cairo_t* cr) {
  if (!cr) return;
  cairo_restore(cr);
  needsSync = true;
  noteDrawnArea();
}

// Remembers where drawing happened so that only those areas are presented.
void CDrawContext::noteDrawnArea() {
  if (!drawsOnPlatformSurface) return;
  CRect area = clipRect;
  area.bound(frameBounds());
  if (area.isEmpty()) return;
  for (const CRect& known : drawnAreas) {
    if (known.left <= area.left && known.top <= area.top && known.right >= area.right &&
        known.bottom >= area.bottom)
      return;
  }
  drawnAreas.push_back(area);
}

void CDrawContext::synchronizeCGContext() {
  if (!needsSync) return;
  needsSync = false;
  if (surface) cairo_surface_flush(surface);
  if (drawsOnPlatformSurface && frame && frame->getPlatform() && !drawnAreas.empty())
    frame->getPlatform()->presentDrawing(drawnAreas);
  drawnAreas.clear();
}

void CDrawContext::setSourceColor(cairo_t* cr, CColor color) {
  cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                        color.alpha / 255.0);
}

void CDrawContext::strokeCurrentPath(cairo_t* cr) {
  // Aliased strokes of odd width on integer coordinates would run along pixel
  // centres' boundaries and leave the choice of pixels to cairo's tie-break
  // (the column left of a vertical line). Shifted half a pixel right and up,
  // a line at x lights column x and a line at y lights row y - 1, so the
  // path of drawRect lights exactly the rectangle's border pixels.
  if (drawMode != kAntialiasedDrawMode && lineWidth % 2 == 1) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_translate(cr, 0.5, -0.5);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
  }
  setSourceColor(cr, frameColor);
  cairo_set_line_width(cr, lineWidth);
  if (lineStyle == kDashedLineStyle && lineWidth > 0) {
    const double dash = lineWidth;
    cairo_set_dash(cr, &dash, 1, 0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_stroke(cr);
}

void CDrawContext::fillCurrentPath(cairo_t* cr) {
  setSourceColor(cr, fillColor);
  cairo_fill(cr);
}

void CDrawContext::drawCurrentPath(cairo_t* cr, CDrawStyle style) {
  switch (style) {
    case kDrawStyleFilled:
      fillCurrentPath(cr);
      break;
    case kDrawStyleFilledAndStroked:
      setSourceColor(cr, fillColor);
      cairo_fill_preserve(cr);
      strokeCurrentPath(cr);
      break;
    default:
      strokeCurrentPath(cr);
      break;
  }
}

void CDrawContext::moveTo(const CPoint& point) {
  penLocation = CPoint(point.h + offset.h, point.v + offset.v);
}

void CDrawContext::lineTo(const CPoint& point) {
  const CPoint end(point.h + offset.h, point.v + offset.v);
  if (cairo_t* cr = beginCairo()) {
    cairo_move_to(cr, penLocation.h, penLocation.v);
    cairo_line_to(cr, end.h, end.v);
    strokeCurrentPath(cr);
    releaseCairo(cr);
  }
  penLocation = end;
}

void CDrawContext::drawLines(const CPoint* points, const long& count) {
  if (count <= 0 || !points) return;
  cairo_t* cr = beginCairo();
  if (!cr) return;
  for (long i = 0; i < count; ++i) {
    cairo_move_to(cr, points[2 * i].h + offset.h, points[2 * i].v + offset.v);
    cairo_line_to(cr, points[2 * i + 1].h + offset.h, points[2 * i + 1].v + offset.v);
  }
  strokeCurrentPath(cr);
  releaseCairo(cr);
}

void CDrawContext::drawPolygon(const CPoint* points, long count, CDrawStyle style) {
  if (count <= 0 || !points) return;
  cairo_t* cr = beginCairo();
  if (!cr) return;
  cairo_move_to(cr, points[0].h + offset.h, points[0].v + offset.v);
  for (long i = 1; i < count; ++i)
    cairo_line_to(cr, points[i].h + offset.h, points[i].v + offset.v);
  drawCurrentPath(cr, style);
  releaseCairo(cr);
}

void CDrawContext::polyLine(const CPoint* points, long count) {
  drawPolygon(points, count, kDrawStyleStroked);
}

void CDrawContext::fillPolygon(const CPoint* points, long count) {
  drawPolygon(points, count, kDrawStyleFilled);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
  cairo_t* cr = beginCairo();
  if (!cr) return;
  const double l = rect.left + offset.h, t = rect.top + offset.v;
  const double r = rect.right + offset.h, b = rect.bottom + offset.v;
  cairo_move_to(cr, l, t + 1);
  cairo_line_to(cr, r - 1, t + 1);
  cairo_line_to(cr, r - 1, b);
  cairo_line_to(cr, l, b);
  cairo_close_path(cr);
  drawCurrentPath(cr, style);
  releaseCairo(cr);
}

void CDrawContext::fillRect(const CRect& rect) {
  cairo_t* cr = beginCairo();
  if (!cr) return;
  cairo_rectangle(cr, rect.left + offset.h, rect.top + offset.v, rect.width(), rect.height());
  fillCurrentPath(cr);
  releaseCairo(cr);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
  cairo_t* cr = beginCairo();
  if (!cr) return;
  const double l = rect.left + offset.h, t = rect.top + offset.v;
  const double width = rect.width(), height = rect.height();
  if (width == height) {
    const double radius = width / 2.0;
    cairo_arc(cr, l + radius, t + radius, radius, 0, 6.2831855);
  } else if (width != 0 && height != 0) {  // a degenerate scale would poison the context
    cairo_save(cr);
    cairo_translate(cr, l + width / 2.0, t + height / 2.0);
    cairo_scale(cr, width / 2.0, height / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
  drawCurrentPath(cr, style);
  releaseCairo(cr);
}

void CDrawContext::fillEllipse(const CRect& rect) {
  cairo_t* cr = beginCairo();
  if (!cr) return;
  const double width = rect.width(), height = rect.height();
  if (width != 0 && height != 0) {
    cairo_save(cr);
    cairo_translate(cr, rect.left + offset.h + width / 2.0, rect.top + offset.v + height / 2.0);
    cairo_scale(cr, width / 2.0, height / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_close_path(cr);
    fillCurrentPath(cr);
  }
  releaseCairo(cr);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style) {
  cairo_t* cr = beginCairo();
  if (!cr) return;
  const long rx = (rect.right - rect.left) / 2;
  const long ry = (rect.bottom - rect.top) / 2;
  const CPoint center(rect.left + offset.h + rx, rect.top + offset.v + ry);
  if (rx != 0 && ry != 0) {  // a degenerate scale would poison the path
    addOvalToPath(cr, center, rx, ry, -startAngle, -endAngle);
    drawCurrentPath(cr, style);
  }
  releaseCairo(cr);
}

namespace {

// The oval and the two angles (in 1/64 degree) of an arc given by a rectangle
// and two points, shifted into surface coordinates. Equal points mean the
// whole oval.
struct PointArc {
  CPoint ovalCenter;
  long rx;
  long ry;
  std::int32_t angle1;
  std::int32_t angle2;
};

PointArc pointArc(CRect r, CPoint p1, CPoint p2, const CPoint& offset) {
  r.offset(offset.h, offset.v);
  p1.offset(offset.h, offset.v);
  p2.offset(offset.h, offset.v);
  const long rx = (r.right - r.left) / 2;
  const long ry = (r.bottom - r.top) / 2;
  PointArc arc{CPoint(r.left + rx, r.top + ry), rx, ry, 0, kFullTurn64ths};
  if (!(p1 == p2)) {
    CPoint center((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    arc.angle1 = convertPoint2Angle(center, p1);
    arc.angle2 = convertPoint2Angle(center, p2);
  }
  return arc;
}

}  // namespace

void CDrawContext::drawArc(const CRect& rect, const CPoint& point1, const CPoint& point2) {
  cairo_t* cr = beginCairo();
  if (!cr) return;
  const PointArc arc = pointArc(rect, point1, point2, offset);
  const std::int32_t start = arc.angle1;
  std::int32_t sweep = arc.angle2 - start;
  if (sweep < 0) sweep += kFullTurn64ths;
  if (arc.rx != 0 && arc.ry != 0) {
    // Same angle convention as fillArc and the float drawArc, so the arc runs
    // from the direction of point1 counter-clockwise to that of point2.
    addOvalToPath(cr, arc.ovalCenter, arc.rx, arc.ry, -(start / 64), -(start / 64) - sweep / 64);
    strokeCurrentPath(cr);
  }
  releaseCairo(cr);
}

void CDrawContext::fillArc(const CRect& rect, const CPoint& point1, const CPoint& point2) {
  cairo_t* cr = beginCairo();
  if (!cr) return;
  const PointArc arc = pointArc(rect, point1, point2, offset);
  if (arc.rx != 0 && arc.ry != 0) {
    addOvalToPath(cr, arc.ovalCenter, arc.rx, arc.ry, arc.angle1 / -64, arc.angle2 / -64);
    cairo_close_path(cr);
    fillCurrentPath(cr);
  }
  releaseCairo(cr);
}

void CDrawContext::drawPoint(const CPoint& point, CColor color) {
  const long oldWidth = lineWidth;
  const CColor oldColor = frameColor;
  setLineWidth(1);
  setFrameColor(color);
  moveTo(point);
  lineTo(CPoint(point.h + 1, point.v));
  setFrameColor(oldColor);
  setLineWidth(oldWidth);
}

CColor CDrawContext::getPoint(const CPoint&) { return kBlackCColor; }

void CDrawContext::floodFill(const CPoint&) {}

void CDrawContext::setLineStyle(CLineStyle style) { lineStyle = style; }

void CDrawContext::setLineWidth(long width) { lineWidth = width; }

void CDrawContext::setDrawMode(CDrawMode mode) { drawMode = mode; }

void CDrawContext::setClipRect(const CRect& clip) {
  clipRect = clip;
  clipRect.offset(offset.h, offset.v);
}

CRect& CDrawContext::getClipRect(CRect& clip) const {
  clip = clipRect;
  clip.offset(-offset.h, -offset.v);
  return clip;
}

void CDrawContext::resetClipRect() { clipRect = frameBounds(); }

void CDrawContext::setFillColor(CColor color) { fillColor = color; }

void CDrawContext::setFrameColor(CColor color) { frameColor = color; }

void CDrawContext::setFontColor(CColor color) { fontColor = color; }

void CDrawContext::setFont(CFont newFont, long size, long style) {
  long index = newFont;
  if (index < 0 || index >= kNumStandardFonts) index = kFontSystem;
  if (size == 0) size = gStandardFontSize[index];
  if (index == font && size == fontSize && style == fontStyle) return;
  font = index;
  fontSize = size;
  fontStyle = style;
  faceName = gMacXfontNames[index];
  if (style & kBoldFontStyle) faceName += " Bold";
  if (style & kItalicFontStyle) faceName += " Italic";
  if (style & kUnderlineFontStyle) faceName += " Underline";
  fontFace = resolveFont(gMacXfontNames[index], (style & kBoldFontStyle) != 0,
                         (style & kItalicFontStyle) != 0)
                 .face;
}

// False when no text can be drawn (no surface, or a size cairo refuses).
bool CDrawContext::canDrawText() const {
  return cairo && fontFace && fontSize > 0 && fontSize <= kMaxFontSizePixels;
}

void CDrawContext::applyFont(cairo_t* cr) {
  cairo_set_font_face(cr, fontFace);
  cairo_set_font_size(cr, fontSize);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

long CDrawContext::getStringWidth(const char* text) {
  renewCairoAfterError();
  if (!text || !canDrawText()) return 0;
  cairo_save(cairo);
  applyFont(cairo);
  cairo_text_extents_t extents;
  cairo_text_extents(cairo, toUtf8(text).c_str(), &extents);
  cairo_restore(cairo);
  return static_cast<long>(extents.x_advance);
}

void CDrawContext::drawString(const char* text, const CRect& rect, short, CHoriTxtAlign align) {
  if (!text || !canDrawText()) return;
  const long width = getStringWidth(text);
  const long l = rect.left + offset.h, r = rect.right + offset.h, b = rect.bottom + offset.v;
  long x = l + 1;
  if (align == kAlignCenter)
    x = l + (rect.right - rect.left) / 2 - width / 2;
  else if (align == kAlignRight)
    x = r - width;
  const long baseline = b + fontSize / 2 - (rect.bottom - rect.top) / 2 - 1;

  cairo_t* cr = beginCairo();
  if (!cr) return;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  applyFont(cr);
  setSourceColor(cr, fontColor);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, toUtf8(text).c_str());
  if (fontStyle & kUnderlineFontStyle) {
    // The font files have no underline face; draw the line ourselves.
    cairo_rectangle(cr, x, baseline + 1, width, std::max(1L, fontSize / 12));
    cairo_fill(cr);
  }
  releaseCairo(cr);
}

long CDrawContext::getMouseButtons() {
  if (!frame || !frame->getPlatform()) return 0;
  return controlClickAsRightClick(frame->getPlatform()->pointerButtons());
}

void CDrawContext::getMouseLocation(CPoint& point) {
  if (!frame || !frame->getPlatform()) return;
  const CPoint pointer = frame->getPlatform()->pointerLocation();
  const CPoint scroll = frame->getScrollOffset();
  point = CPoint(pointer.h + scroll.h - screenOffset.h, pointer.v + scroll.v - screenOffset.v);
}
