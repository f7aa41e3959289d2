// A small effect whose editor is a frame of probe views: each view fills
// itself with its colour, counts its draws and writes down every mouse, key,
// wheel and drag call it gets. Used in-process by the platform tests and as
// a plug-in under vsthost.
#pragma once

#include <string>
#include <vector>

#include "audio_effect_x.h"
#include "gui/bridge/aeff_gui_editor.h"
#include "gui/core/ccolor.h"
#include "gui/core/cframe_gesture.h"
#include "gui/core/cview.h"

class ProbeView : public CView, public CFrameGesture {
 public:
  ProbeView(const CRect& size, CColor color, std::string name, std::vector<std::string>& log);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons) override;
  long onKeyDown(VstKeyCode& key) override;
  bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis,
               float distance) override;
  bool onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;

  void setColor(CColor newColor);

  // A tracking view's drag, between the press and the release.
  CView* gestureView() override { return this; }
  bool capturesPointer() const override { return tracking; }
  void pointerReleased(CDrawContext* context, const CPoint& where, long buttons,
                       long released) override;
  void cancelGesture() override;

  int draws = 0;
  // The view follows the pointer until the button is up and logs the end point.
  bool tracks = false;
  bool tracking = false;
  // A left click is an edit of parameter 0: begin edit, automate x / 100, end edit.
  bool edits = false;

 private:
  void write(const std::string& line);

  CColor color;
  std::string name;
  std::vector<std::string>& log;
};

class ProbeEditor : public AEffGUIEditor {
 public:
  explicit ProbeEditor(AudioEffect* effect);
  bool open(void* parentWindow) override;
  void close() override;

  std::vector<std::string> log;
  ProbeView* views[6] = {};  // a, b, c, d (nested in a container), drag, modal (not added)
  int opens = 0;
};

class ProbeEffect : public AudioEffectX {
 public:
  explicit ProbeEffect(audioMasterCallback audioMaster);
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  ProbeEditor* probeEditor() { return static_cast<ProbeEditor*>(editor); }
};

inline constexpr int kProbeWidth = 300;
inline constexpr int kProbeHeight = 200;
