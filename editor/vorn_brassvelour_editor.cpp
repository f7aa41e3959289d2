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
#include "launch_url.h"
#include "resolutions.h"
#include "size_menu_view.h"
#include "vorn_brassvelour.h"

namespace {

// Parameter indices and level reports, as the effect numbers them.
using Effect = VornBrassvelour;

constexpr long kDefaultWidth = 500;
constexpr long kDefaultHeight = 375;
constexpr long kDelayKnobFrames = 55;
constexpr long kSmallKnobFrames = 101;
constexpr long kMeterLights = 14;
constexpr float kWheelStep = 0.001f;
constexpr float kMeterFallPerRedraw = 0.1f;
constexpr float kMeterRangeDb = 60.0f;
constexpr float kDivisionSteps = 21.0f;  // 22 divisions: value = entry / 21

// Bitmap sizes and their parts, never zero (a damaged bitmap must not divide by zero).
long widthOf(const CBitmap* bitmap) { return bitmap ? std::max(1L, bitmap->getWidth()) : 1; }
long heightOf(const CBitmap* bitmap) { return bitmap ? std::max(1L, bitmap->getHeight()) : 1; }

CRect placed(long left, long top, long width, long height) {
  return CRect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(left + width), static_cast<std::int32_t>(top + height));
}

}  // namespace

void delayStringConvert(float, char* text, void* data) {
  static_cast<AudioEffect*>(data)->getParameterDisplay(Effect::kDelay, text);
}

void maxStringConvert(float, char* text, void* data) {
  static_cast<AudioEffect*>(data)->getParameterDisplay(Effect::kMaxDelay, text);
}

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

double VornBrassvelourEditor::editorScale() {
  if (scale == 0) scale = chooseEditorScale();
  return scale;
}

void VornBrassvelourEditor::setRectForScale() {
  const long width =
      background && background->getWidth() > 0 ? background->getWidth() : kDefaultWidth;
  const long height =
      background && background->getHeight() > 0 ? background->getHeight() : kDefaultHeight;
  rect.top = 0;
  rect.left = 0;
  rect.right = static_cast<std::int16_t>(std::lround(width * editorScale()));
  rect.bottom = static_cast<std::int16_t>(std::lround(height * editorScale()));
}

bool VornBrassvelourEditor::getRect(ERect** out) {
  if (!frame) setRectForScale();
  return AEffGUIEditor::getRect(out);
}

void VornBrassvelourEditor::applyScaleChoice(const ScaleSetting& setting) {
  writeScaleSetting(scaleSettingsPath(), setting);
  const double wanted = setting.followScreen ? screenScale() : setting.scale;
  scaleAtNextOpen = 0;
  if (wanted == editorScale()) return;
  const long width = std::lround(kDefaultWidth * wanted);
  const long height = std::lround(kDefaultHeight * wanted);
  auto* effectX = static_cast<AudioEffectX*>(effect);
  // Only a host that resized its window gets a larger editor in it.
  if (effectX->sizeWindow(static_cast<VstInt32>(width), static_cast<VstInt32>(height)))
    scaleAtReopen = wanted;
  else
    scaleAtNextOpen = wanted;
}

void VornBrassvelourEditor::reopenIfRescaled() {
  if (scaleAtReopen == 0 || !frame || handlingEvents()) return;
  void* parent = systemWindow;
  const bool splashShown = frame->getModalView() != nullptr;
  scale = scaleAtReopen;
  scaleAtReopen = 0;
  close();
  open(parent);
  // The user resized a working panel: the splash stays away if it was.
  if (!splashShown && frame && frame->getModalView()) frame->setModalView(nullptr);
}

void VornBrassvelourEditor::install() {
  installVornEditorFactory([](VornBrassvelour& effect) -> VornEditorLink* {
    return new VornBrassvelourEditor(&effect);
  });
}

void VornBrassvelourEditor::loadBitmaps() {
  auto load = [](CBitmap*& bitmap, long resource) {
    if (!bitmap) bitmap = new CBitmap(resource);
  };
  load(background, 1000);
  load(sliderTrack, 1004);
  load(sliderHandle, 1005);
  load(meterOn, 1006);
  load(meterOff, 1007);
  load(smallKnob, 1008);
  load(syncButton, 1009);
  load(delayKnob, 1010);
  load(modeButton, 1011);
}

void VornBrassvelourEditor::releaseBitmaps() {
  for (CBitmap** bitmap : {&background, &sliderTrack, &sliderHandle, &meterOn, &meterOff,
                           &smallKnob, &syncButton, &delayKnob, &modeButton}) {
    if (*bitmap) (*bitmap)->forget();
    *bitmap = nullptr;
  }
}

bool VornBrassvelourEditor::open(void* parentWindow) {
  if (frame) close();
  guiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  AEffGUIEditor::open(parentWindow);
  setKnobMode(2);
  loadBitmaps();
  if (scaleAtNextOpen != 0) {
    scale = scaleAtNextOpen;
    scaleAtNextOpen = 0;
  }
  const long width = background->getWidth() > 0 ? background->getWidth() : kDefaultWidth;
  const long height = background->getHeight() > 0 ? background->getHeight() : kDefaultHeight;
  frame = new CFrame(placed(0, 0, width, height), parentWindow, this, editorScale());
  // No window (no such parent, no X server, a display we cannot draw on):
  // the host must not show an empty frame.
  if (!frame->getPlatform()) {
    close();
    return false;
  }
  frame->addView(new SizeMenuView(
      placed(0, 0, width, height), [] { return readScaleSetting(scaleSettingsPath()); },
      [this] { return scaleAtNextOpen != 0; },
      [this](const ScaleSetting& setting) { applyScaleChoice(setting); }));
  frame->setBackground(background);
  smallKnob->setTransparentColor(kWhiteCColor);
  addControls();
  splash->showNag();
  setRectForScale();
  return true;
}

void VornBrassvelourEditor::addControls() {
  CPoint origin(0, 0);
  const long delayFrameHeight = heightOf(delayKnob) / kDelayKnobFrames;
  auto* delay =
      new CAnimKnob(placed(209, 95, widthOf(delayKnob), delayFrameHeight), this, Effect::kDelay,
                    kDelayKnobFrames, delayFrameHeight, delayKnob, origin);
  delay->setHandleBitmap(smallKnob);
  delay->setWheelInc(kWheelStep);
  delay->setTransparency(true);
  delay->setValue(effect->getParameter(Effect::kDelay));
  frame->addView(knobs[Effect::kDelay] = delay);

  const long knobFrameHeight = heightOf(smallKnob) / kSmallKnobFrames;
  const struct {
    VstInt32 tag;
    long left, top;
  } smallKnobs[] = {{Effect::kMaxDelay, 350, 149}, {Effect::kFeedback, 350, 79},
                    {Effect::kITime, 120, 149},    {Effect::kCutoff, 40, 79},
                    {Effect::kResonance, 120, 79}, {Effect::kSaturation, 40, 149}};
  for (const auto& place : smallKnobs) {
    auto* knob =
        new CAnimKnob(placed(place.left, place.top, widthOf(smallKnob), knobFrameHeight), this,
                      place.tag, kSmallKnobFrames, knobFrameHeight, smallKnob, origin);
    knob->setTransparency(true);
    knob->setWheelInc(kWheelStep);
    knob->setValue(effect->getParameter(place.tag));
    frame->addView(knobs[place.tag] = knob);
  }

  const long trackWidth = widthOf(sliderTrack);
  mixSlider = new CHorizontalSlider(placed(30, 355, trackWidth, heightOf(sliderTrack)), this,
                                    Effect::kMix, 31, 30 + trackWidth - widthOf(sliderHandle),
                                    sliderHandle, sliderTrack, origin, kRight);
  mixSlider->setValue(effect->getParameter(Effect::kMix));
  mixSlider->setWheelInc(kWheelStep);
  mixSlider->setDefaultValue(0.5f);
  frame->addView(mixSlider);

  for (CVuMeter** meter : {&inputMeter, &outputMeter}) {
    const long left = meter == &inputMeter ? 458 : 478;
    *meter = new CVuMeter(placed(left, 65, widthOf(meterOn), heightOf(meterOn)), meterOn, meterOff,
                          kMeterLights, kVertical);
    (*meter)->setDecreaseStepValue(kMeterFallPerRedraw);
    (*meter)->setValue(0.0f);
    (*meter)->CControl::setDirty(false);
    frame->addView(*meter);
  }

  syncToggle = new COnOffButton(placed(325, 27, widthOf(syncButton), heightOf(syncButton) / 2),
                                this, Effect::kSync, syncButton, kPostListenerUpdate);
  syncToggle->setValue(effect->getParameter(Effect::kSync));
  frame->addView(syncToggle);
  modeToggle = new COnOffButton(placed(210, 27, widthOf(modeButton), heightOf(modeButton) / 2),
                                this, Effect::kMode, modeButton, kPostListenerUpdate);
  modeToggle->setValue(effect->getParameter(Effect::kMode));
  frame->addView(modeToggle);

  resolutionMenu =
      new COptionMenu(CRect(375, 27, 425, 42), this, Effect::kResolution, nullptr, nullptr, 0);
  for (int entry = 0; entry < vorn::kNumResolutions; ++entry)
    resolutionMenu->addEntry(vorn::resolutions[entry], entry);
  resolutionMenu->setValue(effect->getParameter(Effect::kResolution) * kDivisionSteps);
  frame->addView(resolutionMenu);

  const struct {
    CParamDisplay*& display;
    CRect size;
    CParamDisplay::StringConvertWithData convert;
    VstInt32 parameter;
  } readOuts[] = {{delayDisplay, CRect(210, 195, 290, 205), delayStringConvert, Effect::kDelay},
                  {maxDisplay, CRect(340, 195, 400, 205), maxStringConvert, Effect::kMaxDelay}};
  for (const auto& readOut : readOuts) {
    readOut.display = new CParamDisplay(readOut.size, nullptr, 1);
    readOut.display->setFont(kFontVerySmall);
    readOut.display->setFontColor(kWhiteCColor);
    readOut.display->setBackColor(kBlackCColor);
    readOut.display->setFrameColor(kBlackCColor);
    readOut.display->setStringConvert(readOut.convert, effect);
    readOut.display->setValue(effect->getParameter(readOut.parameter));
    frame->addView(readOut.display);
  }

  // The splash holds the only reference to its bitmap.
  auto* splashBitmap = new CBitmap(1012);
  const long frameWidth = frame->getWidth();
  const long frameHeight = frame->getHeight();
  CRect splashArea = placed(frameWidth / 2 - widthOf(splashBitmap) / 2,
                            frameHeight / 2 - heightOf(splashBitmap) / 2, widthOf(splashBitmap),
                            heightOf(splashBitmap));
  CPoint splashOffset(0, 0);
  splash = new CNagSplash(splashArea, splashBitmap, splashArea, splashOffset);
  splashBitmap->forget();
  frame->addView(splash);
}

void VornBrassvelourEditor::close() {
  deleteFrame();  // and every view with it, the splash included
  releaseBitmaps();
  AEffGUIEditor::close();
}

void VornBrassvelourEditor::idle() {
  reopenIfRescaled();
  // Hosts may idle the editor on another thread than the one that opened it.
  guiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  deliverMail();
  reapLaunchedChildren();
  AEffGUIEditor::idle();
}

void VornBrassvelourEditor::valueChanged(CDrawContext*, CControl* control) {
  auto* effectX = static_cast<AudioEffectX*>(effect);
  const long tag = control->getTag();
  if (tag == Effect::kResolution)
    effectX->setParameterAutomated(Effect::kResolution, control->getValue() / kDivisionSteps);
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
    mailbox.post(index, value);
    return;
  }
  showValue(index, value);
  leaveCall();
}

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
      if (resolutionMenu) resolutionMenu->setCurrent(static_cast<long>(p * kDivisionSteps), true);
      break;
    case Effect::kMode:
      if (modeToggle) modeToggle->setValue(p);
      break;
    default:
      break;
  }
}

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
  editingTag = -1;
  showParameter(index);
}
