// One instance of the CLAP plug-in: the Brassvelour effect behind the CLAP
// calls. Parameter events split the block at their frame; the editor's
// gestures and the effect's own rewrites of its parameters (Delay and Max
// Delay under tempo sync, MIDI controllers) reach the host as output events.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "clap_abi.h"
#include "clap_effect_host.h"
#include "midi_batch.h"
#include "vorn_brassvelour.h"

class ClapEditor;

class BrassvelourClap {
 public:
  static constexpr char kId[] = "org.brassvelour.brassvelour";

  // Null when memory runs out; the effect is made in init.
  static clap_plugin* create(const clap_host* host);
  static BrassvelourClap* of(const clap_plugin* plugin) {
    return static_cast<BrassvelourClap*>(plugin->plugin_data);
  }
  ~BrassvelourClap();

  bool init();
  bool activate(double sampleRateHz);
  void deactivate();
  bool startProcessing();
  void stopProcessing();
  void reset();
  clap_process_status process(const clap_process& process);
  const void* extension(const char* id) const;

  // params
  bool parameterInfo(std::uint32_t index, clap_param_info& info);
  bool parameterValue(clap_id id, double& value);
  bool valueText(clap_id id, double value, char* text, std::uint32_t capacity);
  bool textValue(clap_id id, const char* text, double& value);
  void flush(const clap_input_events* in, const clap_output_events* out);
  // state
  bool save(const clap_ostream& stream);
  bool load(const clap_istream& stream);
  // tail, in frames; INT32_MAX when the echoes never die away
  std::uint32_t tailFrames();

  VornBrassvelour& effect() { return *effect_; }
  const clap_host* host() const { return host_; }
  ClapEditor* editor() { return editor_.get(); }
  // Debug builds check with the host which thread calls what.
  bool onMainThread() const;
  bool onAudioThread() const;

 private:
  explicit BrassvelourClap(const clap_host* host);

  // Processes frames [from, to) of the host's buffers.
  void render(const clap_process& process, std::uint32_t from, std::uint32_t to);
  // Applies one input event; MIDI waits in the batch until the next render.
  void apply(const clap_event_header& event);
  void deliverMidi();
  // The editor's queued gestures, then every value the host does not know yet.
  void tellHost(const clap_output_events* out);
  // A host that asked to be told: the editor queued something.
  void requestFlush() const;

  clap_plugin plugin_{};
  const clap_host* host_;
  const clap_host_params* hostParams_ = nullptr;
  const clap_host_thread_check* threadCheck_ = nullptr;
  const clap_host_state* hostState_ = nullptr;
  ClapEffectHost effectHost_;
  std::unique_ptr<VornBrassvelour> effect_;
  std::unique_ptr<ClapEditor> editor_;
  MidiBatch midi_;
  // The value the host knows of each parameter (bit patterns compared).
  std::array<float, 11> known_{};
  bool active_ = false;
};
