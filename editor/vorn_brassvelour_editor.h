// The effect's panel: seven knobs, the dry/wet slider, the division menu, the
// sync and mode buttons, two delay read-outs and two level meters on the
// background art, and the donation splash over them on every open. Each
// control's tag is the index of the parameter it edits.
#pragma once

#include <atomic>
#include <thread>

#include "editor_scale.h"
#include "gui/bridge/aeff_gui_editor.h"
#include "gui/controls/ccontrol.h"
#include "panel_layout.h"
#include "parameter_mailbox.h"
#include "vorn_editor_link.h"

class CAnimKnob;
class CBitmap;
class CHorizontalSlider;
class CNagSplash;
class COnOffButton;
class COptionMenu;
class CParamDisplay;
class CView;
class CVuMeter;

// Display converters of the two read-outs: the effect's own Delay and Max
// Delay texts (`data` is the effect; the value is not used).
void delayStringConvert(float value, char* text, void* data);
void maxStringConvert(float value, char* text, void* data);

// The meter position of a peak level: 0 at 60 dB below full scale or less,
// 1 at full scale; anything not finite shows as 0.
float meterLevel(float peak);

class VornBrassvelourEditor : public AEffGUIEditor, public CControlListener, public VornEditorLink {
 public:
  explicit VornBrassvelourEditor(AudioEffect* effect);
  ~VornBrassvelourEditor() override;

  bool getRect(ERect** rect) override;
  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  void valueChanged(CDrawContext* context, CControl* control) override;
  // From any thread: off the GUI thread, or while another thread is inside
  // the editor, the value waits in a mailbox for the next idle pass; else the
  // controls follow at once.
  void setParameter(VstInt32 index, float value) override;
  void beginEdit(VstInt32 index) override;
  void endEdit(VstInt32 index) override;

  // The scale the host asks its plug-in windows to take (LV2's
  // ui:scaleFactor), used when the user has chosen no size; before the
  // first rectangle query. 0 or anything not a positive number: none.
  void setHostScale(double hostScale);
  // Whether the host can resize the editor's window while it is open (LV2's
  // ui:resize); else the size menu says that a new size waits for the next
  // open. VST 2.4 hosts are taken to resize until one refuses.
  void setHostResizesLive(bool resizes) { hostResizesLive = resizes; }

  // Installs the factory that gives every new effect this editor.
  static void install();

 private:
  static constexpr int kIndices = 14;  // parameters 0 to 10, then 12 and 13 for levels

  void loadBitmaps();
  void releaseBitmaps();
  void addControls();
  // Creates one control of the panel, keeping a pointer to it.
  CView* makeControl(const panel::Place& place);
  // Adds the splash above every control and shows it.
  void addSplash();
  void showValue(VstInt32 index, float value);
  // Device pixels per point, fixed on first use: before the host first asks
  // for the rectangle, so the rectangle never changes under it.
  double editorScale();
  // The scale "follow" gives: the host's, else the screen's.
  double followedScale() const;
  // The panel's size in points: its background's.
  CRect panelArea() const;
  void setRectForScale();
  void applyScaleChoice(const ScaleSetting& setting);
  // Reopens at a new size the host agreed to, outside any event handling.
  void reopenIfRescaled();
  void showParameter(VstInt32 index);
  void deliverMail();

  CBitmap* art[panel::kArtCount] = {};  // while open, by panel::Art

  CAnimKnob* knobs[11] = {};  // by parameter index: 0, 2, 3, 4, 5, 6, 7
  CHorizontalSlider* mixSlider = nullptr;
  CVuMeter* inputMeter = nullptr;
  CVuMeter* outputMeter = nullptr;
  COnOffButton* syncToggle = nullptr;
  COnOffButton* modeToggle = nullptr;
  COptionMenu* resolutionMenu = nullptr;
  CParamDisplay* delayDisplay = nullptr;
  CParamDisplay* maxDisplay = nullptr;
  CNagSplash* splash = nullptr;

  double scale = 0;      // 0 until fixed
  double hostScale = 0;  // the host's scale factor, 0 when it gives none
  bool hostResizesLive = true;
  double scaleAtReopen = 0;    // the host agreed: reopen at this scale on idle
  double scaleAtNextOpen = 0;  // the host refused: this scale at the next open
  bool splashAtOpen = true;    // false while reopening a panel whose splash was closed

  ParameterMailbox<kIndices> mailbox;
  std::atomic<std::thread::id> guiThread{};
  // The control the user is dragging: host values for it wait until release.
  VstInt32 editingTag = -1;
};
