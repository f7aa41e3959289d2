// A tiny effect that stands in for a real one inside the test plug-in: a gain
// per channel, and every call it receives written down for the test host.
#include <cstdio>
#include <cstring>

#include "aeff_editor.h"
#include "audio_effect_x.h"
#include "bundle_ref.h"
#include "test_plugin_protocol.h"

namespace {
using test_plugin::Report;

// A test effect that scales two channels by stored gains and writes each host call it receives
// (open, close, suspend, editor opens, idles, keys, knob mode) into one Report. The host reads
// that Report back through vendorSpecific with kReadReport, which first refreshes the sample rate,
// block size, program, editor and bundle fields. kAttachEditor and kDetachEditor replace the
// editor. The editor holds the effect's Report by reference, so it must not outlive the effect.
// The effect announces its own creation and destruction, and the editor's destruction, to the host
// through vendor-specific calls.
void copyText(const std::string& source, char (&target)[512]) {
  std::snprintf(target, sizeof(target), "%s", source.c_str());
}

class TestEditor : public AEffEditor {
 public:
  // InitMachOLibrary here is paired with ExitMachOLibrary in the destructor, so each editor undoes
  // its own call once.
  TestEditor(AudioEffect* effect, audioMasterCallback audioMaster, Report& report)
      : AEffEditor(effect), audioMaster_(audioMaster), report_(report) {
    InitMachOLibrary();
  }
  ~TestEditor() override {
    ExitMachOLibrary();
    // The announcement comes after ExitMachOLibrary and passes a null effect, so the host callback
    // must not need one to handle kEditorDestroyed.
    audioMaster_(nullptr, audioMasterVendorSpecific, test_plugin::kEditorDestroyed, 0, nullptr,
                 0.0f);
  }

  // Hands out the address of the member rect_, which stays valid only while this editor exists.
  bool getRect(ERect** rect) override {
    *rect = &rect_;
    return true;
  }
  bool open(void* parentWindow) override {
    AEffEditor::open(parentWindow);
    ++report_.editorOpens;
    return true;
  }
  void idle() override { ++report_.editorIdles; }
  bool onKeyDown(VstKeyCode& key) override {
    report_.lastKeyDown = key;
    return true;
  }
  bool onKeyUp(VstKeyCode& key) override {
    report_.lastKeyUp = key;
    // The key is recorded, but false tells the host it was not consumed, unlike onKeyDown.
    return false;
  }
  bool setKnobMode(VstInt32 mode) override {
    report_.knobMode = mode;
    return true;
  }
  bool windowIsOpen() { return isOpen(); }
  void* window() const { return systemWindow; }

 private:
  audioMasterCallback audioMaster_;
  Report& report_;
  ERect rect_ = test_plugin::kEditorRect;
};

class TestEffect : public AudioEffectX {
 public:
  explicit TestEffect(audioMasterCallback audioMaster)
      : AudioEffectX(audioMaster, test_plugin::kNumPrograms, test_plugin::kNumParams) {
    // The base constructor has already stored audioMaster, so this call can reach the host.
    hostVendorSpecific(test_plugin::kEffectCreated, 0, nullptr, 0.0f);
  }
  ~TestEffect() override { hostVendorSpecific(test_plugin::kEffectDestroyed, 0, nullptr, 0.0f); }

  void open() override { ++report_.opens; }
  void close() override { ++report_.closes; }
  void suspend() override { ++report_.suspends; }

  void setParameter(VstInt32 index, float value) override {
    // Out-of-range indexes are ignored here, and getParameter returns 0 for them.
    if (index >= 0 && index < test_plugin::kNumParams) gains_[index] = value;
  }
  float getParameter(VstInt32 index) override {
    return index >= 0 && index < test_plugin::kNumParams ? gains_[index] : 0.0f;
  }
  void getParameterName(VstInt32 index, char* text) override {
    // snprintf writes at most kVstMaxParamStrLen characters plus the terminator.
    std::snprintf(text, kVstMaxParamStrLen + 1, "Gain %d", static_cast<int>(index));
  }
  void getParameterDisplay(VstInt32 index, char* text) override {
    float2string(getParameter(index), text, kVstMaxParamStrLen);
  }

  // Channel c is scaled by parameter c.
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override {
    // Only two channels are processed, using gains_[0] and gains_[1], so both arrays need two
    // channels. For example, input 0.8 with gain 0.5 gives 0.4.
    for (int channel = 0; channel < 2; ++channel) {
      for (VstInt32 i = 0; i < sampleFrames; ++i) {
        outputs[channel][i] = inputs[channel][i] * gains_[channel];
      }
    }
  }

  VstInt32 canDo(char* text) override {
    return std::strcmp(text, PlugCanDos::canDoReceiveVstMidiEvent) == 0 ? 1 : 0;
  }

  VstIntPtr vendorSpecific(VstInt32 command, VstIntPtr, void* ptr, float) override {
    switch (command) {
      case test_plugin::kReadReport:
        // The report is refreshed before copying, and ptr must point to a writable Report.
        fillReport();
        *static_cast<Report*>(ptr) = report_;
        return 1;
      case test_plugin::kAttachEditor:
        // Deleting the old editor first means repeated attaches keep only one. Deleting null does
        // nothing, and each deletion sends kEditorDestroyed.
        delete editor;
        setEditor(new TestEditor(this, audioMaster, report_));
        return 1;
      case test_plugin::kDetachEditor:
        delete editor;
        setEditor(nullptr);
        return 1;
      default:
        return 0;
    }
  }

 private:
  void fillReport() {
    report_.sampleRate = getSampleRate();
    report_.blockSize = getBlockSize();
    report_.program = getProgram();
    // The static_cast relies on editor being set only here, to a TestEditor or null.
    auto* testEditor = static_cast<TestEditor*>(editor);
    report_.editorIsOpen = testEditor && testEditor->windowIsOpen();
    report_.editorWindow = testEditor ? testEditor->window() : nullptr;
    report_.hasBundle = gBundleRef != nullptr;
    report_.bundleReferences = gBundleRef ? gBundleRef->retainCount() : 0;
    // Without a bundle, both texts are empty; copyText cuts longer paths to 511 characters.
    copyText(gBundleRef ? gBundleRef->path() : "", report_.bundlePath);
    copyText(gBundleRef ? gBundleRef->resourcePath("bmp01000", "png") : "", report_.resourcePath);
  }

  // All gains start at zero, so the output is silent until the host sets parameters.
  float gains_[test_plugin::kNumParams] = {};
  Report report_;
};
}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
  return new TestEffect(audioMaster);
}
