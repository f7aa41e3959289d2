/*
 * Builds the constant extension tables a CLAP host reads from the plug-in: ports, parameters,
 * state, latency, tail and render mode. When BRASSVELOUR_CLAP_EDITOR is defined, it also builds
 * the GUI, timer and descriptor tables. Each entry is a free function that checks the host's
 * pointers and either forwards to the BrassvelourClap instance found from the plug-in record or
 * answers a fixed value. The GUI functions forward further to the instance's ClapEditor, whose
 * timer and descriptor callbacks arrive through the last two tables.
 */
#include "clap_extensions.h"

#include <cstdio>

#include "brassvelour_clap.h"
#include "clap_parameters.h"
#ifdef BRASSVELOUR_CLAP_EDITOR
#include "clap_editor.h"
#endif

namespace {
BrassvelourClap& self(const clap_plugin* plugin) { return *BrassvelourClap::of(plugin); }

// One stereo input and one stereo output, which may share their buffers.
constexpr clap_id kMainInput = 0;
// Input and output need different ids so that each can name the other as its in-place pair.
constexpr clap_id kMainOutput = 1;
// Note ports are numbered apart from audio ports, so 0 is used again.
constexpr clap_id kMidiInput = 0;

// There is one audio port in each direction, whichever direction is asked about.
std::uint32_t audioPortCount(const clap_plugin*, bool) { return 1; }

bool audioPort(const clap_plugin*, std::uint32_t index, bool isInput, clap_audio_port_info* info) {
  if (index != 0 || !info) return false;
  *info = clap_audio_port_info{};
  info->id = isInput ? kMainInput : kMainOutput;
  // snprintf truncates the name to the field's size and always terminates it.
  std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Input" : "Output");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN;
  info->channel_count = 2;
  info->port_type = CLAP_PORT_STEREO;
  // Each port names the other, which tells the host that one buffer may serve both.
  info->in_place_pair = isInput ? kMainOutput : kMainInput;
  return true;
}

// There is a single MIDI input and no note output.
std::uint32_t notePortCount(const clap_plugin*, bool isInput) { return isInput ? 1 : 0; }

bool notePort(const clap_plugin*, std::uint32_t index, bool isInput, clap_note_port_info* info) {
  // Only index 0 on the input side exists.
  if (index != 0 || !isInput || !info) return false;
  *info = clap_note_port_info{};
  info->id = kMidiInput;
  // Control changes only: the effect's controller map.
  info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
  info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
  std::snprintf(info->name, sizeof info->name, "%s", "MIDI In");
  return true;
}

std::uint32_t parameterCount(const clap_plugin*) { return clap_parameters::kCount; }

bool parameterInfo(const clap_plugin* plugin, std::uint32_t index, clap_param_info* info) {
  return info && self(plugin).parameterInfo(index, *info);
}

bool parameterValue(const clap_plugin* plugin, clap_id id, double* value) {
  return value && self(plugin).parameterValue(id, *value);
}

bool valueToText(const clap_plugin* plugin, clap_id id, double value, char* text,
                 std::uint32_t capacity) {
  return self(plugin).valueText(id, value, text, capacity);
}

bool textToValue(const clap_plugin* plugin, clap_id id, const char* text, double* value) {
  return value && self(plugin).textValue(id, text, *value);
}

void flush(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out) {
  // The host calls flush outside processing to exchange parameter events; both lists go to the
  // instance.
  self(plugin).flush(in, out);
}

bool saveState(const clap_plugin* plugin, const clap_ostream* stream) {
  return stream && self(plugin).save(*stream);
}

bool loadState(const clap_plugin* plugin, const clap_istream* stream) {
  return stream && self(plugin).load(*stream);
}

// No latency is reported, so the host applies no delay compensation.
std::uint32_t latency(const clap_plugin*) { return 0; }

// The tail length in frames comes from the instance, so the host can keep feeding silence while
// the echoes decay.
std::uint32_t tail(const clap_plugin* plugin) { return self(plugin).tailFrames(); }

// Offline and real-time processing are the same work.
bool hardRealtime(const clap_plugin*) { return false; }
// Every mode is accepted, and nothing changes.
bool setRenderMode(const clap_plugin*, clap_plugin_render_mode) { return true; }
}  // namespace

namespace clap_extensions {
const clap_plugin_audio_ports kAudioPorts = {audioPortCount, audioPort};
const clap_plugin_note_ports kNotePorts = {notePortCount, notePort};
// The order follows the fields of clap_plugin_params; swapping two entries would bind the wrong
// function.
const clap_plugin_params kParams = {parameterCount, parameterInfo, parameterValue,
                                    valueToText,    textToValue,   flush};
const clap_plugin_state kState = {saveState, loadState};
const clap_plugin_latency kLatency = {latency};
const clap_plugin_tail kTail = {tail};
const clap_plugin_render kRender = {hardRealtime, setRenderMode};
}  // namespace clap_extensions

#ifdef BRASSVELOUR_CLAP_EDITOR
namespace {
// Dereferences the instance's editor pointer for each GUI call below.
ClapEditor& editor(const clap_plugin* plugin) { return *self(plugin).editor(); }

bool apiSupported(const clap_plugin* plugin, const char* api, bool floating) {
  return editor(plugin).apiSupported(api, floating);
}
bool preferredApi(const clap_plugin* plugin, const char** api, bool* floating) {
  // Without timer and descriptor support, no API is preferred.
  if (!editor(plugin).usable()) return false;
  // Each out pointer is written only when the host supplies it.
  if (api) *api = CLAP_WINDOW_API_X11;
  if (floating) *floating = false;
  return true;
}
bool createGui(const clap_plugin* plugin, const char* api, bool floating) {
  return editor(plugin).create(api, floating);
}
void destroyGui(const clap_plugin* plugin) { editor(plugin).destroy(); }
bool setScale(const clap_plugin* plugin, double scale) { return editor(plugin).setScale(scale); }
bool getSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
  return width && height && editor(plugin).size(*width, *height);
}
// The panel keeps the size of its current scale, so free resizing is refused and no hints are
// given.
bool canResize(const clap_plugin*) { return false; }
bool resizeHints(const clap_plugin*, clap_gui_resize_hints*) { return false; }
bool adjustSize(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height) {
  // Any proposed size is answered with the current one: for a 640 by 400 panel, 1000 by 700
  // becomes 640 by 400.
  return width && height && editor(plugin).size(*width, *height);
}
bool setSize(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height) {
  return editor(plugin).setSize(width, height);
}
bool setParent(const clap_plugin* plugin, const clap_window* window) {
  return window && editor(plugin).setParent(*window);
}
// Floating windows are never created, so there is no window to be transient for.
bool setTransient(const clap_plugin*, const clap_window*) { return false; }
// The title is ignored because the editor lives inside the host's window.
void suggestTitle(const clap_plugin*, const char*) {}
bool showGui(const clap_plugin* plugin) { return editor(plugin).show(); }
bool hideGui(const clap_plugin* plugin) { return editor(plugin).hide(); }
void onTimer(const clap_plugin* plugin, clap_id timer) { editor(plugin).onTimer(timer); }
// The event flags are ignored: any callback for the watched descriptor runs a pass.
void onFd(const clap_plugin* plugin, int fd, std::uint32_t) { editor(plugin).onDescriptor(fd); }
}  // namespace

namespace clap_extensions {
// The order follows the fields of clap_plugin_gui; swapping two entries would bind the wrong
// function.
const clap_plugin_gui kGui = {apiSupported, preferredApi, createGui,    destroyGui, setScale,
                              getSize,      canResize,    resizeHints,  adjustSize, setSize,
                              setParent,    setTransient, suggestTitle, showGui,    hideGui};
const clap_plugin_timer_support kTimerSupport = {onTimer};
const clap_plugin_posix_fd_support kPosixFdSupport = {onFd};
}  // namespace clap_extensions
#endif
