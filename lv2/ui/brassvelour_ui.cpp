/*
 * Builds the plug-in's panel and keeps it in step with the plug-in's ports. create reads the
 * host's features (parent window, touch, resize, sample rate, scale), builds the effect and its
 * editor on a UiEffectHost, and opens the editor in the parent window; any failure is logged to
 * the host's log and returns null. portEvent folds each float port report into the effect and
 * marks it stale. idle then runs updateEffect before the editor's own idle, so the effect
 * recomputes at most once per idle call, however many reports came first.
 */
#include "brassvelour_ui.h"

#include <lv2/atom/atom.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cstring>

#include "gui/core/cframe.h"
#include "gui/core/cframe_platform.h"
#include "gui/core/platform_status.h"
#include "vorn_brassvelour.h"
#include "vorn_brassvelour_editor.h"

namespace {
using namespace brassvelour_lv2;
// Protocol 0 is LV2's plain float protocol; portEvent ignores every other format.
constexpr std::uint32_t kFloatProtocol = 0;

// Scans the host's null-terminated feature list and returns the first entry matching `uri`; null
// when the list is null or the feature is absent.
const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (; features && *features; ++features) {
    if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
  }
  return nullptr;
}

// The float option `uri` among the host's options, or 0.
float floatOption(const LV2_Feature* const* features, const char* uri) {
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  const auto* options =
      static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
  if (!map || !map->map || !options) return 0.0f;
  const LV2_URID key = map->map(map->handle, uri);
  const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
  // The options list ends at key 0; only an entry with the right key, the Atom Float type and a
  // 4-byte size counts, so anything else falls through to 0, which callers take as "not given".
  for (; options->key != 0; ++options) {
    if (options->key == key && options->type == floatType && options->size == sizeof(float)) {
      return *static_cast<const float*>(options->value);
    }
  }
  return 0.0f;
}

// Compares bits rather than values: 0.0f and -0.0f differ here though == calls them equal, and a
// NaN equals the same NaN, so a repeated report is skipped even when it is NaN.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A host only learns that there is no panel; its log, when it gives one, is
// where the user can read why.
void logOpenFailure(const LV2_Feature* const* features, const char* why) {
  const auto* log = static_cast<const LV2_Log_Log*>(feature(features, LV2_LOG__log));
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  // Nothing is logged without a mapper, since the Error level has to be mapped to a URID.
  if (!log || !log->printf || !map || !map->map) return;
  log->printf(log->handle, map->map(map->handle, LV2_LOG__Error),
              "brassvelour: the editor could not open: %s\n", why);
}
}  // namespace

BrassvelourUi* BrassvelourUi::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                     const LV2_Feature* const* features, LV2UI_Widget* widget) {
  void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
  if (!parent) {
    logOpenFailure(features, platformStatusText(PlatformStatus::kNoParentWindow));
    return nullptr;
  }
  // Any exception from install, construction or opening ends here as a logged null, so none
  // reaches the host's C code.
  try {
    VornBrassvelourEditor::install();
    // Held by unique_ptr so every early return deletes the UI, and with it the effect and its
    // editor.
    std::unique_ptr<BrassvelourUi> ui(new BrassvelourUi(
        write, controller, static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch))));
    if (const float rate = floatOption(features, LV2_PARAMETERS__sampleRate); rate > 0.0f) {
      ui->effect_->setSampleRate(rate);
      // The host side is given back the rate the effect actually took, so its sample-rate answers
      // match the effect rather than the raw option.
      ui->host_.setSampleRate(ui->effect_->getSampleRate());
    }
    // The user's saved size wins over the host's scale, which wins over the screen's.
    if (ui->editor_) ui->editor_->setHostScale(floatOption(features, LV2_UI__scaleFactor));
    // Set before setHostResizesLive, which reads canResize, and before open, whose size report
    // goes through host_.resize.
    ui->host_.setResize(static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize)));
    if (ui->editor_) ui->editor_->setHostResizesLive(ui->host_.canResize());
    if (!ui->open(parent, widget)) {
      const PlatformStatus status =
          ui->editor_ ? ui->editor_->getOpenStatus() : PlatformStatus::kOk;
      logOpenFailure(features, status == PlatformStatus::kOk ? "the editor could not be made"
                                                             : platformStatusText(status));
      return nullptr;
    }
    // Ownership passes to the host; cleanup deletes it.
    return ui.release();
  } catch (...) {
    logOpenFailure(features, "the editor could not be made");
    return nullptr;
  }
}

BrassvelourUi::BrassvelourUi(LV2UI_Write_Function write, LV2UI_Controller controller,
                             const LV2UI_Touch* touch)
    : host_(write, controller, touch),
      effect_(std::make_unique<VornBrassvelour>(&UiEffectHost::callback)) {
  host_.attach(effect_->getAeffect());
  // Every edit made in the editor marks the effect stale so the next idle recomputes it.
  host_.onEdit([this] { effectStale_ = true; });
  // Null when the effect has no editor or one of another type; create and portEvent's callers
  // check editor_ before using it.
  editor_ = dynamic_cast<VornBrassvelourEditor*>(effect_->getEditor());
}

BrassvelourUi::~BrassvelourUi() = default;  // the effect deletes its editor, closing it

bool BrassvelourUi::open(void* parentWindow, LV2UI_Widget* widget) {
  if (!editor_ || !editor_->open(parentWindow)) return false;
  CFrame* frame = editor_->getFrame();
  CFramePlatform* platform = frame ? frame->getPlatform() : nullptr;
  if (!platform) return false;  // no X server, or not a window
  // The host embeds the UI through this native window handle.
  if (widget) *widget = reinterpret_cast<LV2UI_Widget>(platform->nativeWindow());
  ERect* size = nullptr;
  // Reports the editor's initial size, width as right minus left (left 0, right 500 gives 500);
  // host_.resize declines it when the host cannot resize or a side is not positive.
  if (editor_->getRect(&size) && size)
    host_.resize(size->right - size->left, size->bottom - size->top);
  return true;
}

void BrassvelourUi::portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format,
                              const void* buffer) {
  // Only a 4-byte float is accepted; memcpy reads it without assuming the buffer is aligned.
  if (format != kFloatProtocol || bufferSize != sizeof(float) || !buffer) return;
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof value);
  if (isParameterPort(port)) {
    // A control the host changed (automation, a preset, its own controls).
    if (!host_.takeControlValue(port, value)) return;
    effect_->setParameter(static_cast<VstInt32>(port), value);
    effectStale_ = true;
    return;
  }
  switch (port) {
    case kInputLevel:
    case kOutputLevel: {
      const bool input = port == kInputLevel;
      // Kept so updateEffect can put the plug-in's levels back after its empty block.
      levels_[input ? 0 : 1] = value;
      effect_->setParameter(
          input ? VornBrassvelour::kInputLevelIndex : VornBrassvelour::kOutputLevelIndex, value);
      break;
    }
    case kEffectiveDelay:
    case kEffectiveMaxDelay: {
      // The plug-in's own rewrite (sync, MIDI). Not while the user drags
      // that control: reports from before the drag's end would pull it back.
      const bool delay = port == kEffectiveDelay;
      // Both start at -1, so any first report other than -1 is applied.
      float& last = effectiveDelays_[delay ? 0 : 1];
      const auto parameter = delay ? VornBrassvelour::kDelay : VornBrassvelour::kMaxDelay;
      if (sameBits(last, value) || host_.editing(parameter)) break;
      last = value;
      effect_->setParameter(parameter, value);
      effectStale_ = true;
      break;
    }
    case kSyncTempo:
      // !(value > 0) also rejects NaN; tempoBpm_ starts at 0, so the first positive report always
      // applies.
      if (sameBits(tempoBpm_, value) || !(value > 0.0f)) break;
      tempoBpm_ = value;
      host_.setTempo(value);
      // The effect reads the tempo when Sync is set on: set it again.
      if (effect_->getParameter(VornBrassvelour::kSync) > 0.5f) {
        effect_->setParameter(VornBrassvelour::kSync,
                              effect_->getParameter(VornBrassvelour::kSync));
      }
      effectStale_ = true;
      break;
    case kSampleRate:
      // An unchanged rate (exact compare) costs nothing.
      if (value == effect_->getSampleRate()) break;
      effect_->setSampleRate(value);
      host_.setSampleRate(effect_->getSampleRate());
      effectStale_ = true;
      break;
    default:
      break;
  }
}

void BrassvelourUi::updateEffect() {
  if (!effectStale_) return;
  // Cleared before the block, so any edit it triggers marks the effect stale for the next idle.
  effectStale_ = false;
  // An empty block: the effect recomputes and tells the editor, and its
  // level report of nothing is replaced by the plug-in's levels again.
  float silence[2] = {};
  // Inputs and outputs share one silent buffer; with 0 frames nothing is read or written.
  float* inputs[2] = {&silence[0], &silence[1]};
  float* outputs[2] = {&silence[0], &silence[1]};
  effect_->processReplacing(inputs, outputs, 0);
  effect_->setParameter(VornBrassvelour::kInputLevelIndex, levels_[0]);
  effect_->setParameter(VornBrassvelour::kOutputLevelIndex, levels_[1]);
}

int BrassvelourUi::idle() {
  updateEffect();
  editor_->idle();
  // 0 tells the host the UI stays open.
  return 0;
}
