// The parts of the CLAP 1.x plug-in binary interface that Brassvelour and
// vsthost use: plain C records of data and function pointers, the ids of the
// factory and the extensions as strings, and the constants.
//
// Field order and names are the published ones hosts compile against, with
// natural alignment; the layout checks at the end pin every record for the
// 64-bit targets we build (x86-64 and arm64 share one data model).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

using clap_id = std::uint32_t;
// UINT32_MAX, the largest clap_id.
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Fixed-point song positions: beats and seconds times 2^31.
using clap_beattime = std::int64_t;
using clap_sectime = std::int64_t;
// Both scale by 2^31: 1.5 beats is 1.5 × 2147483648 = 3221225472.
inline constexpr std::int64_t CLAP_BEATTIME_FACTOR = std::int64_t{1} << 31;
inline constexpr std::int64_t CLAP_SECTIME_FACTOR = std::int64_t{1} << 31;

// Lengths of the char arrays in the info records below; a name stored there has at most 255 or
// 1023 characters before its null.
inline constexpr std::size_t CLAP_NAME_SIZE = 256;
inline constexpr std::size_t CLAP_PATH_SIZE = 1024;

// Three 32-bit fields and no padding: 12 bytes.
struct clap_version {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t revision;
};
// The interface version this plug-in and vsthost are written for; a host or
// plug-in of any 1.x version can talk to them.
inline constexpr clap_version CLAP_VERSION = {1, 1, 10};
// Only the major number is checked: any major of 1 or above passes, and a 0.x version fails.
inline constexpr bool clap_version_is_compatible(clap_version v) { return v.major >= 1; }

// ---- Events --------------------------------------------------------------

struct clap_event_header {
  // The size lets a reader check that an event is at least as long as the record it is cast to, as
  // BrassvelourClap::apply does.
  std::uint32_t size;  // of the whole event, header included
  std::uint32_t time;  // frame within the block
  std::uint16_t space_id;
  std::uint16_t type;
  // A set of the bits below.
  std::uint32_t flags;
};

// BrassvelourClap::apply ignores events of any other space.
inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
inline constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
inline constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

// Event type numbers; BrassvelourClap::apply acts only on 5, parameter values, and 10, MIDI.
enum : std::uint16_t {
  CLAP_EVENT_NOTE_ON = 0,
  CLAP_EVENT_NOTE_OFF = 1,
  CLAP_EVENT_NOTE_CHOKE = 2,
  CLAP_EVENT_NOTE_END = 3,
  CLAP_EVENT_NOTE_EXPRESSION = 4,
  CLAP_EVENT_PARAM_VALUE = 5,
  CLAP_EVENT_PARAM_MOD = 6,
  CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
  CLAP_EVENT_PARAM_GESTURE_END = 8,
  CLAP_EVENT_TRANSPORT = 9,
  CLAP_EVENT_MIDI = 10,
  CLAP_EVENT_MIDI_SYSEX = 11,
  CLAP_EVENT_MIDI2 = 12,
};

struct clap_event_param_value {
  clap_event_header header;
  clap_id param_id;
  void* cookie;
  std::int32_t note_id;  // -1, 0 to 15 and -1 below: not addressed to a note
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  // At 48, not 44: key ends at 42 and a double aligns to 8, leaving six bytes of padding.
  double value;
};

struct clap_event_param_gesture {
  clap_event_header header;
  // 16 bytes of header and a 4-byte id, with nothing 8-aligned, so 20 bytes in all.
  clap_id param_id;
};

struct clap_event_midi {
  clap_event_header header;
  std::uint16_t port_index;
  // Three bytes from offset 18, ending at 21; the 4-byte alignment of the header pads the record
  // to 24.
  std::uint8_t data[3];
};

// Transport flag bits; BrassvelourClap::process reads only CLAP_TRANSPORT_HAS_TEMPO.
enum : std::uint32_t {
  CLAP_TRANSPORT_HAS_TEMPO = 1u << 0,
  CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1,
  CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2,
  CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3,
  CLAP_TRANSPORT_IS_PLAYING = 1u << 4,
  CLAP_TRANSPORT_IS_RECORDING = 1u << 5,
  CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6,
  CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7,
};

struct clap_event_transport {
  clap_event_header header;
  // A 4-byte field at 16, then four bytes of padding so the 8-byte song position starts at 24.
  std::uint32_t flags;
  clap_beattime song_pos_beats;
  clap_sectime song_pos_seconds;
  double tempo;      // beats per minute
  double tempo_inc;  // per frame
  clap_beattime loop_start_beats;
  clap_beattime loop_end_beats;
  clap_sectime loop_start_seconds;
  clap_sectime loop_end_seconds;
  clap_beattime bar_start;
  std::int32_t bar_number;
  std::uint16_t tsig_num;
  std::uint16_t tsig_denom;
};

struct clap_input_events {
  void* ctx;
  // Both functions are checked for null before use in BrassvelourClap, which then treats the list
  // as empty.
  std::uint32_t (*size)(const clap_input_events* list);
  const clap_event_header* (*get)(const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events {
  void* ctx;
  // The bool says whether the event was taken; BrassvelourClap's push ignores it.
  bool (*try_push)(const clap_output_events* list, const clap_event_header* event);
};

// ---- Processing ----------------------------------------------------------

struct clap_audio_buffer {
  // An array of channel_count pointers, one per channel; BrassvelourClap::render reads the first
  // two and needs both set.
  float** data32;
  double** data64;
  std::uint32_t channel_count;
  std::uint32_t latency;
  // 64 bits, one per channel, at offset 24 after the two 32-bit fields.
  std::uint64_t constant_mask;
};

using clap_process_status = std::int32_t;
enum : clap_process_status {
  CLAP_PROCESS_ERROR = 0,
  CLAP_PROCESS_CONTINUE = 1,
  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
  CLAP_PROCESS_TAIL = 3,
  CLAP_PROCESS_SLEEP = 4,
};

struct clap_process {
  // 8 bytes at offset 0; the 32-bit frame count follows at 8, then four bytes of padding before
  // the pointers.
  std::int64_t steady_time;  // -1 when the host has none
  std::uint32_t frames_count;
  const clap_event_transport* transport;  // null while the host's transport is not running
  const clap_audio_buffer* audio_inputs;
  clap_audio_buffer* audio_outputs;
  // Counts of the buffer arrays above; BrassvelourClap::render treats a count of 0 as no buffer.
  std::uint32_t audio_inputs_count;
  std::uint32_t audio_outputs_count;
  const clap_input_events* in_events;
  const clap_output_events* out_events;
};

// ---- Host, plug-in, factory and entry ------------------------------------

struct clap_host {
  ::clap_version clap_version;
  // At 16: the 12-byte version needs four bytes of padding before the first pointer.
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  // BrassvelourClap::init checks this for null before asking for any extension.
  const void* (*get_extension)(const clap_host* host, const char* extension_id);
  void (*request_restart)(const clap_host* host);
  void (*request_process)(const clap_host* host);
  void (*request_callback)(const clap_host* host);
};

struct clap_plugin_descriptor {
  ::clap_version clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  // Ends at a null pointer rather than carrying a count.
  const char* const* features;  // null-terminated
};

struct clap_plugin {
  const clap_plugin_descriptor* desc;
  // BrassvelourClap stores itself here, and BrassvelourClap::of casts it back.
  void* plugin_data;
  bool (*init)(const clap_plugin* plugin);
  void (*destroy)(const clap_plugin* plugin);
  // The frame limits come before the rate is used; BrassvelourClap::activate takes only the sample
  // rate.
  bool (*activate)(const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                   std::uint32_t max_frames_count);
  void (*deactivate)(const clap_plugin* plugin);
  bool (*start_processing)(const clap_plugin* plugin);
  void (*stop_processing)(const clap_plugin* plugin);
  void (*reset)(const clap_plugin* plugin);
  clap_process_status (*process)(const clap_plugin* plugin, const clap_process* process);
  const void* (*get_extension)(const clap_plugin* plugin, const char* id);
  void (*on_main_thread)(const clap_plugin* plugin);
};

// The string a host passes to get_factory; it is compared by content.
inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

struct clap_plugin_factory {
  std::uint32_t (*get_plugin_count)(const clap_plugin_factory* factory);
  const clap_plugin_descriptor* (*get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                         std::uint32_t index);
  const clap_plugin* (*create_plugin)(const clap_plugin_factory* factory, const clap_host* host,
                                      const char* plugin_id);
};

// The one symbol a plug-in exports, named `clap_entry`.
struct clap_plugin_entry {
  ::clap_version clap_version;
  bool (*init)(const char* plugin_path);
  void (*deinit)();
  // Takes one of the factory id strings, such as CLAP_PLUGIN_FACTORY_ID.
  const void* (*get_factory)(const char* factory_id);
};

// ---- Extensions ----------------------------------------------------------

inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
// Each extension id is a string; BrassvelourClap::extension compares the requested id with these
// by content.
inline constexpr char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";
inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";
inline constexpr char CLAP_EXT_STATE[] = "clap.state";
inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";
inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";
inline constexpr char CLAP_EXT_RENDER[] = "clap.render";
inline constexpr char CLAP_EXT_GUI[] = "clap.gui";
inline constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";
inline constexpr char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";
inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";
inline constexpr char CLAP_EXT_LOG[] = "clap.log";

// A port type string for two-channel ports.
inline constexpr char CLAP_PORT_STEREO[] = "stereo";
inline constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;

struct clap_audio_port_info {
  clap_id id;
  char name[CLAP_NAME_SIZE];
  std::uint32_t flags;
  std::uint32_t channel_count;
  const char* port_type;
  // Names the port on the other side that can share this port's buffers.
  clap_id in_place_pair;
};

struct clap_plugin_audio_ports {
  std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
  bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input,
              clap_audio_port_info* info);
};

enum : std::uint32_t {
  CLAP_NOTE_DIALECT_CLAP = 1u << 0,
  CLAP_NOTE_DIALECT_MIDI = 1u << 1,
  CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2,
  CLAP_NOTE_DIALECT_MIDI2 = 1u << 3,
};

struct clap_note_port_info {
  clap_id id;
  std::uint32_t supported_dialects;
  std::uint32_t preferred_dialect;
  char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports {
  std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
  bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input,
              clap_note_port_info* info);
};

enum : std::uint32_t {
  CLAP_PARAM_IS_STEPPED = 1u << 0,
  CLAP_PARAM_IS_PERIODIC = 1u << 1,
  CLAP_PARAM_IS_HIDDEN = 1u << 2,
  CLAP_PARAM_IS_READONLY = 1u << 3,
  CLAP_PARAM_IS_BYPASS = 1u << 4,
  CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
  // Bits 6 to 9 and 11 to 14 have no name here.
  CLAP_PARAM_IS_MODULATABLE = 1u << 10,
  CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
  CLAP_PARAM_IS_ENUM = 1u << 16,
};

// 1320 bytes: id, flags and cookie fill 16, the name runs to 272, the module to 1296, and three
// doubles follow.
struct clap_param_info {
  clap_id id;
  std::uint32_t flags;
  void* cookie;
  char name[CLAP_NAME_SIZE];
  char module[CLAP_PATH_SIZE];
  double min_value;
  double max_value;
  double default_value;
};

struct clap_plugin_params {
  std::uint32_t (*count)(const clap_plugin* plugin);
  bool (*get_info)(const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* info);
  bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* value);
  bool (*value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* text,
                        std::uint32_t capacity);
  bool (*text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* text,
                        double* value);
  void (*flush)(const clap_plugin* plugin, const clap_input_events* in,
                const clap_output_events* out);
};

enum : std::uint32_t {
  CLAP_PARAM_RESCAN_VALUES = 1u << 0,
  CLAP_PARAM_RESCAN_TEXT = 1u << 1,
  CLAP_PARAM_RESCAN_INFO = 1u << 2,
  CLAP_PARAM_RESCAN_ALL = 1u << 3,
};

struct clap_host_params {
  void (*rescan)(const clap_host* host, std::uint32_t flags);
  void (*clear)(const clap_host* host, clap_id param_id, std::uint32_t flags);
  // BrassvelourClap::requestFlush calls this only when both the extension and this function are
  // present.
  void (*request_flush)(const clap_host* host);
};

struct clap_istream {
  void* ctx;
  // Bytes read, 0 at the end, -1 on error.
  std::int64_t (*read)(const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream {
  void* ctx;
  // Bytes written, -1 on error.
  std::int64_t (*write)(const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

struct clap_plugin_state {
  bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
  bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state {
  void (*mark_dirty)(const clap_host* host);
};

struct clap_plugin_latency {
  std::uint32_t (*get)(const clap_plugin* plugin);
};

// A tail of INT32_MAX frames or more never ends.
struct clap_plugin_tail {
  std::uint32_t (*get)(const clap_plugin* plugin);
};

struct clap_host_tail {
  // A host's notice hook, taking only the host.
  void (*changed)(const clap_host* host);
};

using clap_plugin_render_mode = std::int32_t;
enum : clap_plugin_render_mode {
  CLAP_RENDER_REALTIME = 0,
  // A render mode value, as passed to clap_plugin_render::set.
  CLAP_RENDER_OFFLINE = 1,
};

struct clap_plugin_render {
  bool (*has_hard_realtime_requirement)(const clap_plugin* plugin);
  bool (*set)(const clap_plugin* plugin, clap_plugin_render_mode mode);
};

struct clap_host_thread_check {
  bool (*is_main_thread)(const clap_host* host);
  // BrassvelourClap's thread checks pass when either function is null.
  bool (*is_audio_thread)(const clap_host* host);
};

using clap_log_severity = std::int32_t;
enum : clap_log_severity {
  CLAP_LOG_DEBUG = 0,
  CLAP_LOG_INFO = 1,
  CLAP_LOG_WARNING = 2,
  CLAP_LOG_ERROR = 3,
  CLAP_LOG_FATAL = 4,
  CLAP_LOG_HOST_MISBEHAVING = 5,
  // Severity numbers from 0 to 6 for clap_host_log::log.
  CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

struct clap_host_log {
  void (*log)(const clap_host* host, clap_log_severity severity, const char* message);
};

struct clap_plugin_timer_support {
  void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support {
  // The host writes the new timer's id through the pointer.
  bool (*register_timer)(const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
  bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
};

enum : std::uint32_t {
  CLAP_POSIX_FD_READ = 1u << 0,
  CLAP_POSIX_FD_WRITE = 1u << 1,
  // Bits for the flags of fd registration and of on_fd.
  CLAP_POSIX_FD_ERROR = 1u << 2,
};

struct clap_plugin_posix_fd_support {
  void (*on_fd)(const clap_plugin* plugin, int fd, std::uint32_t flags);
};

struct clap_host_posix_fd_support {
  bool (*register_fd)(const clap_host* host, int fd, std::uint32_t flags);
  bool (*modify_fd)(const clap_host* host, int fd, std::uint32_t flags);
  bool (*unregister_fd)(const clap_host* host, int fd);
};

// The only window API string defined here.
inline constexpr char CLAP_WINDOW_API_X11[] = "x11";

struct clap_window {
  const char* api;
  union {
    void* cocoa;
    // unsigned long is 8 bytes on LP64, as large as the pointers, so the union takes 8 bytes at
    // offset 8 after api.
    unsigned long x11;  // an X window id
    void* win32;
    void* ptr;
  };
};

// Three one-byte bools, one byte of padding, then two 32-bit fields from offset 4: 12 bytes.
struct clap_gui_resize_hints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  std::uint32_t aspect_ratio_width;
  std::uint32_t aspect_ratio_height;
};

struct clap_plugin_gui {
  bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
  bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
  bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
  void (*destroy)(const clap_plugin* plugin);
  // The fifth pointer, at offset 32, as the check below pins it.
  bool (*set_scale)(const clap_plugin* plugin, double scale);
  bool (*get_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool (*can_resize)(const clap_plugin* plugin);
  bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
  bool (*adjust_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
  bool (*set_size)(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
  bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
  bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
  void (*suggest_title)(const clap_plugin* plugin, const char* title);
  bool (*show)(const clap_plugin* plugin);
  bool (*hide)(const clap_plugin* plugin);
};

struct clap_host_gui {
  void (*resize_hints_changed)(const clap_host* host);
  bool (*request_resize)(const clap_host* host, std::uint32_t width, std::uint32_t height);
  bool (*request_show)(const clap_host* host);
  bool (*request_hide)(const clap_host* host);
  void (*closed)(const clap_host* host, bool was_destroyed);
};

}  // extern "C"

// ---- Layout checks (LP64: x86-64 and arm64) -------------------------------

static_assert(sizeof(void*) == 8, "the CLAP build targets 64-bit systems");
// Pins one field's offset at compile time; static_assert with no message needs C++17.
#define CLAP_ABI_AT(record, field, offset) static_assert(offsetof(record, field) == (offset))

static_assert(sizeof(clap_version) == 12);
// 4 + 4 + 2 + 2 + 4 bytes with no padding.
static_assert(sizeof(clap_event_header) == 16);
CLAP_ABI_AT(clap_event_header, time, 4);
CLAP_ABI_AT(clap_event_header, space_id, 8);
CLAP_ABI_AT(clap_event_header, type, 10);
CLAP_ABI_AT(clap_event_header, flags, 12);
// Header 16, id 4, cookie at 24 after padding, note_id 32, three 16-bit fields at 36, 38 and 40,
// the double at 48, ending at 56.
static_assert(sizeof(clap_event_param_value) == 56);
CLAP_ABI_AT(clap_event_param_value, param_id, 16);
CLAP_ABI_AT(clap_event_param_value, cookie, 24);
CLAP_ABI_AT(clap_event_param_value, note_id, 32);
CLAP_ABI_AT(clap_event_param_value, port_index, 36);
CLAP_ABI_AT(clap_event_param_value, channel, 38);
CLAP_ABI_AT(clap_event_param_value, key, 40);
CLAP_ABI_AT(clap_event_param_value, value, 48);
// No member is 8-aligned, so no tail padding follows the 20 bytes.
static_assert(sizeof(clap_event_param_gesture) == 20);
static_assert(sizeof(clap_event_midi) == 24);
CLAP_ABI_AT(clap_event_midi, port_index, 16);
CLAP_ABI_AT(clap_event_midi, data, 18);
// tsig_denom ends at 104, already a multiple of 8, so nothing pads the end.
static_assert(sizeof(clap_event_transport) == 104);
CLAP_ABI_AT(clap_event_transport, flags, 16);
CLAP_ABI_AT(clap_event_transport, song_pos_beats, 24);
CLAP_ABI_AT(clap_event_transport, song_pos_seconds, 32);
CLAP_ABI_AT(clap_event_transport, tempo, 40);
CLAP_ABI_AT(clap_event_transport, tempo_inc, 48);
CLAP_ABI_AT(clap_event_transport, loop_start_beats, 56);
CLAP_ABI_AT(clap_event_transport, loop_end_seconds, 80);
CLAP_ABI_AT(clap_event_transport, bar_start, 88);
CLAP_ABI_AT(clap_event_transport, bar_number, 96);
CLAP_ABI_AT(clap_event_transport, tsig_num, 100);
CLAP_ABI_AT(clap_event_transport, tsig_denom, 102);
// Three pointers, 24 bytes; the output list below has two, 16 bytes.
static_assert(sizeof(clap_input_events) == 24);
static_assert(sizeof(clap_output_events) == 16);
// Two pointers, two 32-bit fields and the 64-bit mask: 16 + 8 + 8.
static_assert(sizeof(clap_audio_buffer) == 32);
CLAP_ABI_AT(clap_audio_buffer, data64, 8);
CLAP_ABI_AT(clap_audio_buffer, channel_count, 16);
CLAP_ABI_AT(clap_audio_buffer, latency, 20);
CLAP_ABI_AT(clap_audio_buffer, constant_mask, 24);
// steady_time 0, frames_count 8 and padding to 16, six pointers and the two counts between them,
// out_events at 56 and 8 bytes more.
static_assert(sizeof(clap_process) == 64);
CLAP_ABI_AT(clap_process, frames_count, 8);
CLAP_ABI_AT(clap_process, transport, 16);
CLAP_ABI_AT(clap_process, audio_inputs, 24);
CLAP_ABI_AT(clap_process, audio_outputs, 32);
CLAP_ABI_AT(clap_process, audio_inputs_count, 40);
CLAP_ABI_AT(clap_process, audio_outputs_count, 44);
CLAP_ABI_AT(clap_process, in_events, 48);
CLAP_ABI_AT(clap_process, out_events, 56);
// The 12-byte version and 4 bytes of padding, then nine pointers at 16 to 80, ending at 88.
static_assert(sizeof(clap_host) == 88);
CLAP_ABI_AT(clap_host, host_data, 16);
CLAP_ABI_AT(clap_host, name, 24);
CLAP_ABI_AT(clap_host, version, 48);
CLAP_ABI_AT(clap_host, get_extension, 56);
CLAP_ABI_AT(clap_host, request_callback, 80);
// Version and padding to 16, then nine pointers at 16 to 80, features last, ending at 88.
static_assert(sizeof(clap_plugin_descriptor) == 88);
CLAP_ABI_AT(clap_plugin_descriptor, id, 16);
CLAP_ABI_AT(clap_plugin_descriptor, name, 24);
CLAP_ABI_AT(clap_plugin_descriptor, version, 64);
CLAP_ABI_AT(clap_plugin_descriptor, description, 72);
CLAP_ABI_AT(clap_plugin_descriptor, features, 80);
// Two pointers, then ten function pointers from init at 16 to on_main_thread at 88.
static_assert(sizeof(clap_plugin) == 96);
CLAP_ABI_AT(clap_plugin, init, 16);
CLAP_ABI_AT(clap_plugin, activate, 32);
CLAP_ABI_AT(clap_plugin, process, 72);
CLAP_ABI_AT(clap_plugin, get_extension, 80);
CLAP_ABI_AT(clap_plugin, on_main_thread, 88);
static_assert(sizeof(clap_plugin_factory) == 24);
// The 12-byte version, 4 bytes of padding and three pointers at 16, 24 and 32.
static_assert(sizeof(clap_plugin_entry) == 40);
CLAP_ABI_AT(clap_plugin_entry, init, 16);
CLAP_ABI_AT(clap_plugin_entry, deinit, 24);
CLAP_ABI_AT(clap_plugin_entry, get_factory, 32);
// id at 0, the name from 4 to 260, flags 260, channel_count 264, padding to the pointer at 272,
// in_place_pair 280, padded to 288.
static_assert(sizeof(clap_audio_port_info) == 288);
CLAP_ABI_AT(clap_audio_port_info, name, 4);
CLAP_ABI_AT(clap_audio_port_info, flags, 260);
CLAP_ABI_AT(clap_audio_port_info, channel_count, 264);
CLAP_ABI_AT(clap_audio_port_info, port_type, 272);
CLAP_ABI_AT(clap_audio_port_info, in_place_pair, 280);
static_assert(sizeof(clap_plugin_audio_ports) == 16);
// Three 32-bit fields and the 256-byte name, nothing 8-aligned, so 12 + 256 = 268 with no tail
// padding.
static_assert(sizeof(clap_note_port_info) == 268);
CLAP_ABI_AT(clap_note_port_info, supported_dialects, 4);
CLAP_ABI_AT(clap_note_port_info, preferred_dialect, 8);
CLAP_ABI_AT(clap_note_port_info, name, 12);
static_assert(sizeof(clap_plugin_note_ports) == 16);
// See the field breakdown at clap_param_info: 16 + 256 + 1024 + 24.
static_assert(sizeof(clap_param_info) == 1320);
CLAP_ABI_AT(clap_param_info, flags, 4);
CLAP_ABI_AT(clap_param_info, cookie, 8);
CLAP_ABI_AT(clap_param_info, name, 16);
CLAP_ABI_AT(clap_param_info, module, 272);
CLAP_ABI_AT(clap_param_info, min_value, 1296);
CLAP_ABI_AT(clap_param_info, max_value, 1304);
CLAP_ABI_AT(clap_param_info, default_value, 1312);
// Six function pointers, flush the sixth at 40.
static_assert(sizeof(clap_plugin_params) == 48);
CLAP_ABI_AT(clap_plugin_params, flush, 40);
// Three function pointers; the fd support record below also has three.
static_assert(sizeof(clap_host_params) == 24);
static_assert(sizeof(clap_istream) == 16);
static_assert(sizeof(clap_ostream) == 16);
static_assert(sizeof(clap_plugin_state) == 16);
static_assert(sizeof(clap_plugin_render) == 16);
static_assert(sizeof(clap_host_thread_check) == 16);
static_assert(sizeof(clap_host_timer_support) == 16);
static_assert(sizeof(clap_host_posix_fd_support) == 24);
// The api pointer at 0, the 8-byte union at 8.
static_assert(sizeof(clap_window) == 16);
CLAP_ABI_AT(clap_window, x11, 8);
// The bools at 0, 1 and 2, one padding byte, the 32-bit fields at 4 and 8.
static_assert(sizeof(clap_gui_resize_hints) == 12);
CLAP_ABI_AT(clap_gui_resize_hints, preserve_aspect_ratio, 2);
CLAP_ABI_AT(clap_gui_resize_hints, aspect_ratio_width, 4);
CLAP_ABI_AT(clap_gui_resize_hints, aspect_ratio_height, 8);
// Fifteen function pointers: set_scale fifth at 32, set_parent eleventh at 80, hide last at 112,
// ending at 120.
static_assert(sizeof(clap_plugin_gui) == 120);
CLAP_ABI_AT(clap_plugin_gui, set_scale, 32);
CLAP_ABI_AT(clap_plugin_gui, set_parent, 80);
CLAP_ABI_AT(clap_plugin_gui, hide, 112);
// Five function pointers.
static_assert(sizeof(clap_host_gui) == 40);
// The resize hints' offsets of 2 and 4 hold only with one-byte bools.
static_assert(sizeof(bool) == 1);

#undef CLAP_ABI_AT
