// The surface views draw on: pen, colours, line style, font and clip, with
// two offsets that containers shift while they draw their children. Draws
// with cairo on any surface: the frame hands it the window's back buffer,
// offscreen contexts their own image surface.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "gui/core/ccolor.h"
#include "gui/core/cdraw_types.h"
#include "gui/core/cpoint.h"
#include "gui/core/crect.h"
#include "gui/core/creference_counter.h"

class CFrame;

// Face names and standard sizes of the eight fonts, by CFont index.
extern const char* const gMacXfontNames[kNumStandardFonts];
extern const long gStandardFontSize[kNumStandardFonts];

class CDrawContext : public CReferenceCounter {
 public:
  // `systemContext` is the surface to draw on; without one, a context built
  // with a window draws on the frame platform's drawing surface. A context
  // built either way becomes the frame's current context while it lives;
  // what it draws on the platform's surface is presented through the platform.
  CDrawContext(CFrame* frame, cairo_surface_t* systemContext, void* window);
  ~CDrawContext() override;

  // Shows pending drawing before the reference goes.
  void forget() override;

  // Pen and shapes; all coordinates are view coordinates (offset is added).
  void moveTo(const CPoint& point);
  void lineTo(const CPoint& point);
  // `count` segments: points[2i] to points[2i + 1], stroked together.
  void drawLines(const CPoint* points, const long& count);
  // An open path through the points; filling closes it implicitly.
  void drawPolygon(const CPoint* points, long count, CDrawStyle style = kDrawStyleStroked);
  void polyLine(const CPoint* points, long count);
  void fillPolygon(const CPoint* points, long count);
  // Strokes the path (L, T+1), (R-1, T+1), (R-1, B), (L, B).
  void drawRect(const CRect& rect, CDrawStyle style = kDrawStyleStroked);
  // Fills exactly the pixels of `rect`.
  void fillRect(const CRect& rect);
  // Angles in degrees, counter-clockwise on screen from the positive x axis.
  void drawArc(const CRect& rect, float startAngle, float endAngle,
               CDrawStyle style = kDrawStyleStroked);
  // Stroked arc from the direction of p1 to that of p2; equal points: the whole ellipse.
  void drawArc(const CRect& rect, const CPoint& point1, const CPoint& point2);
  void fillArc(const CRect& rect, const CPoint& point1, const CPoint& point2);
  void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStyleStroked);
  void fillEllipse(const CRect& rect);
  // One pixel in `color`, as a one-pixel line to the right.
  void drawPoint(const CPoint& point, CColor color);
  // Reading pixels back is not supported: always black.
  CColor getPoint(const CPoint& point);
  void floodFill(const CPoint& point);

  void setLineStyle(CLineStyle style);
  CLineStyle getLineStyle() const { return static_cast<CLineStyle>(lineStyle); }
  void setLineWidth(long width);
  long getLineWidth() const { return lineWidth; }
  void setDrawMode(CDrawMode mode);
  CDrawMode getDrawMode() const { return static_cast<CDrawMode>(drawMode); }

  // The clip in view coordinates (stored with the offset added).
  void setClipRect(const CRect& clip);
  CRect& getClipRect(CRect& clip) const;
  // Back to the frame's size (or 0, 0, 1000, 1000 without a frame), offset ignored.
  void resetClipRect();

  void setFillColor(CColor color);
  CColor getFillColor() const { return fillColor; }
  void setFrameColor(CColor color);
  CColor getFrameColor() const { return frameColor; }
  void setFontColor(CColor color);
  CColor getFontColor() const { return fontColor; }

  // Index >= 8 means font 0, size 0 the font's standard size; style is a set
  // of CTxtFace bits.
  void setFont(CFont font, long size = 0, long style = 0);
  CFont getFont() const { return static_cast<CFont>(font); }
  long getFontSize() const { return fontSize; }
  long getFontStyle() const { return fontStyle; }
  // The selected face, e.g. "Helvetica Bold Italic".
  const std::string& getFaceName() const { return faceName; }

  // Width in pixels of `text` in the current font; 0 without a surface.
  long getStringWidth(const char* text);
  // Draws `text` aligned in `rect` on the baseline bottom + fontSize / 2 -
  // height / 2 - 1 (centred for the font's size); `opaque` is ignored.
  void drawString(const char* text, const CRect& rect, short opaque = 0,
                  CHoriTxtAlign align = kAlignCenter);

  // Buttons and modifiers held now; a control-click reads as kMouseRight.
  long getMouseButtons();
  // Pointer position in the coordinates of the view screenOffset describes.
  void getMouseLocation(CPoint& point);

  CFrame* getFrame() const { return frame; }
  void* getWindow() const { return window; }
  cairo_surface_t* getSurface() const { return surface; }
  // A new image of what this context shows (the caller destroys it); null
  // for a window context.
  virtual cairo_surface_t* getCGImage() { return nullptr; }

  // Opens a drawing bracket: state saved, clip applied. Null without a surface.
  cairo_t* beginCairo();
  // Closes the bracket and marks the drawing for presentation.
  void releaseCairo(cairo_t* cr);
  // Presents pending drawing now.
  void synchronizeCGContext();
  bool needsSynchronize() const { return needsSync; }
  // The frame is going away before this context: stop reaching it.
  void frameDestroyed();

  // Position of the current view origin in the window; used for the pointer.
  CPoint screenOffset;
  // Added to every coordinate given to a drawing operation.
  CPoint offset;

 protected:
  // Makes this context draw on `target` (one reference taken).
  void attachSurface(cairo_surface_t* target);
  void detachSurface();
  void applyDefaults();
  // Replaces a cairo context stuck in an error state by a fresh one.
  void renewCairoAfterError();

 private:
  void strokeCurrentPath(cairo_t* cr);
  void fillCurrentPath(cairo_t* cr);
  void drawCurrentPath(cairo_t* cr, CDrawStyle style);
  void setSourceColor(cairo_t* cr, CColor color);
  void applyFont(cairo_t* cr);
  bool canDrawText() const;
  void noteDrawnArea();
  CRect frameBounds() const;

  cairo_surface_t* systemContext = nullptr;
  void* window = nullptr;
  CFrame* frame = nullptr;
  long fontSize = -1;
  long fontStyle = 0;
  long font = kNumStandardFonts;  // no font yet: the first setFont always applies
  CColor fontColor = kWhiteCColor;
  CPoint penLocation;
  long lineWidth = 1;
  CColor frameColor = kWhiteCColor;
  CColor fillColor = kBlackCColor;
  long lineStyle = kSolidLineStyle;
  long drawMode = kAliasedDrawMode;
  CRect clipRect;
  cairo_surface_t* surface = nullptr;
  cairo_t* cairo = nullptr;
  bool needsSync = false;
  bool registeredWithFrame = false;
  bool drawsOnPlatformSurface = false;
  std::string faceName;
  cairo_font_face_t* fontFace = nullptr;
  std::vector<CRect> drawnAreas;
};

// Moves the view origin that both offsets of a context describe (drawing and
// pointer) by `by` for as long as it lives, so that calls into a child use the
// child's coordinates; the destructor puts both offsets back. A null context
// is left alone. Every such shift in the toolkit goes through here.
class ShiftedContext {
 public:
  ShiftedContext(CDrawContext* context, const CPoint& by)
      : context(context),
        savedScreen(context ? context->screenOffset : CPoint()),
        savedOffset(context ? context->offset : CPoint()) {
    if (!context) return;
    context->screenOffset.offset(by.h, by.v);
    context->offset.offset(by.h, by.v);
  }
  ~ShiftedContext() {
    if (!context) return;
    context->screenOffset = savedScreen;
    context->offset = savedOffset;
  }
  ShiftedContext(const ShiftedContext&) = delete;
  ShiftedContext& operator=(const ShiftedContext&) = delete;

 private:
  CDrawContext* context;
  CPoint savedScreen;
  CPoint savedOffset;
};
