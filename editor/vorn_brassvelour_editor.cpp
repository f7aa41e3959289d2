/*
 * Runs the effect's editor window: open() builds a frame at the editor scale, lays the controls
 * out from panel::kControls over a background SizeMenuView and may add the splash; close() deletes
 * the frame, then releases the bitmaps. The scale is read lazily from the settings file and
 * cached; a size picked from the menu either rebuilds the editor on a later idle, when the host
 * resized its window, or waits in scaleAtNextOpen. Host values reach the controls through
 * setParameter() directly on the editor's thread, or through the mailbox that idle() empties. User
 * edits go out through valueChanged().
 */
#include "vorn_brassvelour_editor.h"

#include <cmath>

#include "cnag_splash.h"
#include "gui/controls/canim_knob.h"
#include "gui/controls/con_off_button.h"
#include "gui/controls/coption_menu.h"
#include "gui/controls/cparam_display.h"
#include "gui/controls/cslider.h"
#include "gui/controls/cvu_meter.h"
#include "gui/core/cbitmap.h"
#include "gui/core/cframe.h"
#include "gui/core/device_pixels.h"
#include "launch_url.h"
#include "resolutions.h"
#include "size_menu_view.h"
#include "vorn_brassvelour.h"

namespace {

// Parameter indices and level reports, as the effect numbers them.
using Effect = VornBrassvelour;

constexpr long kDefaultWidth = 500;
constexpr long kDefaultHeight = 375;
constexpr long kMeterLights = art::kMeterLights;
constexpr float kWheelStep = 0.001f;
constexpr float kMeterFallPerRedraw = 0.1f;
// The meter spans this many decibels below full scale: -60 dB and below read empty.
constexpr float kMeterRangeDb = 60.0f;
constexpr long kSplashResource = 1012;

// Bitmap sizes and their parts, never zero (a damaged bitmap must not divide by zero).
long widthOf(const CBitmap* bitmap) { return bitmap ? std::max(1L, bitmap->getWidth()) : 1; }
long heightOf(const CBitmap* bitmap) { return bitmap ? std::max(1L, bitmap->getHeight()) : 1; }

// From left, top, width and height to corners: placed(30, 356, 440, 14) spans (30, 356) to (470,
// 370).
CRect placed(long left, long top, long width, long height) {
  return CRect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(left + width), static_cast<std::int32_t>(top + height));
}

}  // namespace

// The knob value is ignored: the text is the effect's own display of the parameter, data being the
// effect handed over in makeControl().
void delayStringConvert(float, char* text, void* data) {
  static_cast<AudioEffect*>(data)->getParameterDisplay(Effect::kDelay, text);
}

void maxStringConvert(float, char* text, void* data) {
  static_cast<AudioEffect*>(data)->getParameterDisplay(Effect::kMaxDelay, text);
}

// Peak amplitude to a 0..1 level: 0.1 is -20 dB, giving 1 - 20/60 = 0.67; 2 is about +6 dB and is
// cut to 1; 0 gives minus infinity dB and so 0.
float meterLevel(float peak) {
  const float db = static_cast<float>(20.0 * std::log10(std::fabs(static_cast<double>(peak))));
  float level = 1.0f + db / kMeterRangeDb;
  if (!(level >= 0.0f)) level = 0.0f;  // also NaN
  if (level > 1.0f) level = 1.0f;
  return level;
}

VornBrassvelourEditor::VornBrassvelourEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
  rect.top = 0;
  rect.left = 0;
  rect.bottom = kDefaultHeight;
  rect.right = kDefaultWidth;
}

VornBrassvelourEditor::~VornBrassvelourEditor() { close(); }

// Zero means not chosen yet: the stored setting is read once and kept until cleared while closed
// or replaced by reopenIfRescaled().
double VornBrassvelourEditor::editorScale() {
  if (scale == 0) {
    const ScaleSetting setting = readScaleSetting(scaleSettingsPath());
    scale = setting.followScreen ? followedScale() : setting.scale;
  }
  return scale;
}

// A NaN, infinite, zero or negative host scale is kept as 0, meaning the host tells none; an open
// editor keeps its scale.
void VornBrassvelourEditor::setHostScale(double hostScale) {
  this->hostScale = std::isfinite(hostScale) && hostScale > 0 ? hostScale : 0;
  if (!frame) scale = 0;  // chosen again at the next rectangle query or open
}

// The host's scale rounded to one the editor supports, else the screen's.
double VornBrassvelourEditor::followedScale() const {
  return hostScale > 0 ? nearestSupportedScale(hostScale) : screenScale();
}

CRect VornBrassvelourEditor::panelArea() const {
  const CBitmap* background = art[panel::kBackground];
  const long width =
      background && background->getWidth() > 0 ? background->getWidth() : kDefaultWidth;
  const long height =
      background && background->getHeight() > 0 ? background->getHeight() : kDefaultHeight;
  return placed(0, 0, width, height);
}

// The host's rectangle is in device pixels: the panel's points converted at the editor scale.
void VornBrassvelourEditor::setRectForScale() {
  const CRect area = panelArea();
  rect.top = 0;
  rect.left = 0;
  rect.right = static_cast<std::int16_t>(pointsToPixels(area.width(), editorScale()));
  rect.bottom = static_cast<std::int16_t>(pointsToPixels(area.height(), editorScale()));
}

// Recomputed only while closed, so a host asking before opening sizes its window for the current
// scale.
bool VornBrassvelourEditor::getRect(ERect** out) {
  if (!frame) setRectForScale();
  return AEffGUIEditor::getRect(out);
}

// The choice is saved first, so it holds at the next open either way. A host that accepts the new
// window size gets the editor rebuilt at that scale by the next idle; otherwise scaleAtNextOpen
// waits for the next open, and the size menu says so.
void VornBrassvelourEditor::applyScaleChoice(const ScaleSetting& setting) {
  writeScaleSetting(scaleSettingsPath(), setting);
  const double wanted = setting.followScreen ? followedScale() : setting.scale;
  scaleAtNextOpen = 0;
  if (wanted == editorScale()) return;
  const CRect area = panelArea();
  auto* effectX = static_cast<AudioEffectX*>(effect);
  // Only a host that resized its window gets a larger editor in it.
  if (effectX->sizeWindow(static_cast<VstInt32>(pointsToPixels(area.width(), wanted)),
                          static_cast<VstInt32>(pointsToPixels(area.height(), wanted))))
    scaleAtReopen = wanted;
  else
    scaleAtNextOpen = wanted;
}

void VornBrassvelourEditor::reopenIfRescaled() {
  // Waits while handlingEvents() is true, since close() deletes every view, the one handling the
  // event among them; the next idle tries again.
  if (scaleAtReopen == 0 || !frame || handlingEvents()) return;
  // Taken before close(), so the editor reopens in the same window.
  void* parent = systemWindow;
  // The user resized a working panel: the splash comes back only if it was
  // still up, and then as a splash that works.
  splashAtOpen = frame->getModalView() != nullptr;
  // Set before open() so editorScale() returns the new scale instead of rereading the file.
  scale = scaleAtReopen;
  scaleAtReopen = 0;
  close();
  open(parent);
  splashAtOpen = true;
}

void VornBrassvelourEditor::install() {
  installVornEditorFactory([](VornBrassvelour& effect) -> VornEditorLink* {
    return new VornBrassvelourEditor(&effect);
  });
}

// Only empty slots are filled, so a second load keeps the bitmaps already held.
void VornBrassvelourEditor::loadBitmaps() {
  for (int name = 0; name < panel::kArtCount; ++name)
    if (!art[name]) art[name] = new CBitmap(panel::kArtFiles[name].resource);
}

// Slots are emptied so the next loadBitmaps() creates them anew.
void VornBrassvelourEditor::releaseBitmaps() {
  for (CBitmap*& bitmap : art) {
    if (bitmap) bitmap->forget();
    bitmap = nullptr;
  }
}

bool VornBrassvelourEditor::open(void* parentWindow) {
  // An open editor is closed first, so a second open does not leave a frame behind.
  if (frame) close();
  guiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  AEffGUIEditor::open(parentWindow);
  setKnobMode(2);
  loadBitmaps();
  // A size the host could not resize to takes effect here.
  if (scaleAtNextOpen != 0) {
    scale = scaleAtNextOpen;
    scaleAtNextOpen = 0;
  }
  const CRect area = panelArea();
  frame = new CFrame(area, parentWindow, this, editorScale());
  // No window (no such parent, no X server, a display we cannot draw on):
  // the host must not show an empty frame.
  if (!frame->getPlatform()) {
    close();
    return false;
  }
  // Added first so every control lies above it; its state is asked afresh each time the menu
  // opens.
  frame->addView(new SizeMenuView(
      area,
      [this] {
        return SizeMenuState{readScaleSetting(scaleSettingsPath()), followedScale(), hostScale > 0,
                             hostResizesLive, scaleAtNextOpen != 0};
      },
      [this](const ScaleSetting& setting) { applyScaleChoice(setting); }));
  frame->setBackground(art[panel::kBackground]);
  art[panel::kSmallKnob]->setTransparentColor(kWhiteCColor);
  addControls();
  // Added after the controls, so the splash is drawn over them.
  if (splashAtOpen) addSplash();
  setRectForScale();
  return true;
}

void VornBrassvelourEditor::addControls() {
  for (const panel::Place& place : panel::kControls) frame->addView(makeControl(place));
}

// A control with a picture takes one image of it: the small knob strip, 101 frames of 44, is 4444
// high and gives a 44-high knob. Controls without a picture take their size from their Place.
CView* VornBrassvelourEditor::makeControl(const panel::Place& place) {
  CPoint origin(0, 0);
  CBitmap* picture = place.art == panel::kNoArt ? nullptr : art[place.art];
  const long images = picture ? panel::kArtFiles[place.art].images : 1;
  const long width = picture ? widthOf(picture) : place.width;
  const long height = picture ? heightOf(picture) / images : place.height;
  const CRect size = placed(place.left, place.top, width, height);
  switch (place.kind) {
    case panel::Kind::kKnobWithHandle:
    case panel::Kind::kKnob: {
      auto* knob = new CAnimKnob(size, this, place.tag, images, height, picture, origin);
      if (place.kind == panel::Kind::kKnobWithHandle) knob->setHandleBitmap(art[panel::kSmallKnob]);
      knob->setWheelInc(kWheelStep);
      knob->setTransparency(true);
      knob->setValue(effect->getParameter(place.tag));
      return knobs[place.tag] = knob;
    }
    case panel::Kind::kSlider:
      // The handle travels from left + 1 to the track's right minus the handle width: for the mix
      // slider, 31 to 446.
      mixSlider = new CHorizontalSlider(size, this, place.tag, place.left + 1,
                                        place.left + width - widthOf(art[panel::kSliderHandle]),
                                        art[panel::kSliderHandle], picture, origin, kRight);
      mixSlider->setValue(effect->getParameter(place.tag));
      mixSlider->setWheelInc(kWheelStep);
      mixSlider->setDefaultValue(0.5f);
      return mixSlider;
    case panel::Kind::kMeter: {
      CVuMeter*& meter = place.tag == Effect::kInputLevelIndex ? inputMeter : outputMeter;
      meter = new CVuMeter(size, picture, art[panel::kMeterOff], kMeterLights, kVertical);
      meter->setDecreaseStepValue(kMeterFallPerRedraw);
      meter->setValue(0.0f);
      meter->CControl::setDirty(false);
      return meter;
    }
    case panel::Kind::kToggle: {
      COnOffButton*& toggle = place.tag == Effect::kSync ? syncToggle : modeToggle;
      toggle = new COnOffButton(size, this, place.tag, picture, kPostListenerUpdate);
      toggle->setValue(effect->getParameter(place.tag));
      return toggle;
    }
    case panel::Kind::kMenu:
      resolutionMenu = new COptionMenu(size, this, place.tag, nullptr, nullptr, 0);
      for (int entry = 0; entry < vorn::kNumResolutions; ++entry)
        resolutionMenu->addEntry(vorn::resolutions[entry], entry);
      // The parameter's 0..1 range scaled to an entry index; valueChanged() divides back.
      resolutionMenu->setValue(effect->getParameter(place.tag) * vorn::kResolutionSteps);
      return resolutionMenu;
    case panel::Kind::kReadOut: {
      const bool delay = place.tag == Effect::kDelay;
      CParamDisplay*& display = delay ? delayDisplay : maxDisplay;
      display = new CParamDisplay(size, nullptr, 1);
      display->setFont(kFontVerySmall);
      display->setFontColor(kWhiteCColor);
      display->setBackColor(kBlackCColor);
      display->setFrameColor(kBlackCColor);
      display->setStringConvert(delay ? delayStringConvert : maxStringConvert, effect);
      display->setValue(effect->getParameter(place.tag));
      return display;
    }
  }
  return nullptr;
}

void VornBrassvelourEditor::addSplash() {
  // The splash holds the only reference to its bitmap.
  auto* splashBitmap = new CBitmap(kSplashResource);
  const long frameWidth = frame->getWidth();
  const long frameHeight = frame->getHeight();
  CRect splashArea = placed(frameWidth / 2 - widthOf(splashBitmap) / 2,
                            frameHeight / 2 - heightOf(splashBitmap) / 2, widthOf(splashBitmap),
                            heightOf(splashBitmap));
  CPoint splashOffset(0, 0);
  splash = new CNagSplash(splashArea, splashBitmap, splashArea, splashOffset);
  splashBitmap->forget();
  frame->addView(splash);
  splash->showNag();
}

// The frame goes first, as its views still hold the bitmaps released next.
void VornBrassvelourEditor::close() {
  deleteFrame();  // and every view with it, the splash included
  releaseBitmaps();
  AEffGUIEditor::close();
}

void VornBrassvelourEditor::idle() {
  // Reopening comes before the mail, so values queued meanwhile reach the new controls.
  reopenIfRescaled();
  // Hosts may idle the editor on another thread than the one that opened it.
  guiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  deliverMail();
  reapLaunchedChildren();
  AEffGUIEditor::idle();
}

// The menu's entry index goes back to 0..1, tags 0 to kMode go as they are, and any other tag is
// dropped with nothing redrawn.
void VornBrassvelourEditor::valueChanged(CDrawContext*, CControl* control) {
  auto* effectX = static_cast<AudioEffectX*>(effect);
  const long tag = control->getTag();
  if (tag == Effect::kResolution)
    effectX->setParameterAutomated(Effect::kResolution,
                                   control->getValue() / vorn::kResolutionSteps);
  else if (tag >= 0 && tag <= Effect::kMode)
    effectX->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
  else
    return;
  control->setDirty(true);
  // Both read-outs and both delay knobs show values the edit may have moved.
  for (CControl* shown : std::initializer_list<CControl*>{
           delayDisplay, maxDisplay, knobs[Effect::kDelay], knobs[Effect::kMaxDelay]})
    if (shown) shown->setDirty(true);
}

void VornBrassvelourEditor::setParameter(VstInt32 index, float value) {
  // The controls are touched only on the editor's thread and only while no
  // other host thread is inside the editor; otherwise the value waits in the
  // mailbox for the next idle pass. Neither test ever waits.
  if (std::this_thread::get_id() != guiThread.load(std::memory_order_relaxed) ||
      !enterCall(false)) {
    // Only the latest value per index is kept; deliverMail() retries it on the next idle.
    mailbox.post(index, value);
    return;
  }
  showValue(index, value);
  leaveCall();
}

// Meters take the value itself as a peak; parameters ignore it and show what the effect now holds.
void VornBrassvelourEditor::showValue(VstInt32 index, float value) {
  if (!frame || index < 0 || index > Effect::kOutputLevelIndex) return;
  if (index == Effect::kInputLevelIndex || index == Effect::kOutputLevelIndex) {
    CVuMeter* meter = index == Effect::kInputLevelIndex ? inputMeter : outputMeter;
    if (meter) meter->setValue(meterLevel(value));
    return;
  }
  // While the user drags a control, what the user does is what it shows;
  // it catches up with the effect on release.
  if (index == editingTag) return;
  showParameter(index);
}

// Reads the effect's current value rather than a posted one, so a late mailbox value still shows
// the latest state.
void VornBrassvelourEditor::showParameter(VstInt32 index) {
  if (!frame) return;
  const float p = effect->getParameter(index);
  switch (index) {
    case Effect::kFeedback:
    case Effect::kCutoff:
    case Effect::kResonance:
    case Effect::kITime:
    case Effect::kSaturation:
      if (knobs[index]) knobs[index]->setValue(p);
      break;
    case Effect::kMix:
      if (mixSlider) mixSlider->setValue(p);
      break;
    case Effect::kDelay:
    case Effect::kMaxDelay: {
      CParamDisplay* display = index == Effect::kDelay ? delayDisplay : maxDisplay;
      if (knobs[index]) {
        knobs[index]->setValue(p);
        knobs[index]->setDirty(true);
      }
      if (display) {
        display->setValue(p);
        display->setDirty(true);
      }
      break;
    }
    case Effect::kSync:
      if (syncToggle) syncToggle->setValue(p);
      break;
    case Effect::kResolution:
      if (resolutionMenu)
        resolutionMenu->setCurrent(static_cast<long>(p * vorn::kResolutionSteps), true);
      break;
    case Effect::kMode:
      if (modeToggle) modeToggle->setValue(p);
      break;
    default:
      break;
  }
}

// Each value goes through setParameter() again, so one still refused goes back to the mailbox for
// the next idle.
void VornBrassvelourEditor::deliverMail() {
  mailbox.collect([this](int index, float value) { setParameter(index, value); });
}

void VornBrassvelourEditor::beginEdit(VstInt32 index) {
  if (index < 0) return;  // the size menu edits no parameter
  editingTag = index;
  AEffGUIEditor::beginEdit(index);
}

void VornBrassvelourEditor::endEdit(VstInt32 index) {
  if (index < 0) return;
  AEffGUIEditor::endEdit(index);
  // Cleared before showParameter() so the released control catches up with the effect.
  editingTag = -1;
  showParameter(index);
}
