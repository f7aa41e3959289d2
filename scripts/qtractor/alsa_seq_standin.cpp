// A stand-in for libasound's sequencer, preloaded into Qtractor by
// scripts/check-qtractor.sh on machines without /dev/snd/seq (containers, CI).
// Every call succeeds, every event sent is dropped and none ever arrives, so
// Qtractor's engine starts with MIDI ports that lead nowhere. A test tool,
// never shipped.
//
// The types are opaque to callers (they size them through the *_sizeof
// functions and reach them only through these accessors), so each one is a
// struct of our own. Everything else of libasound (MIDI event coding, the
// timer API, snd_seq_event_types) is left to the real library.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr int kFirstClientId = 128;  // Where the kernel numbers user clients from.
constexpr unsigned int kSkewBase = 0x10000;
constexpr std::size_t kNameBytes = 64;

struct Address {
  unsigned char client, port;
};

struct Port {
  std::string name;
  unsigned int capability = 0;
};

// An open sequencer: its client id, its ports, and a pipe whose read end is
// offered for polling (the write end stays open and silent, so the fd never
// becomes readable and never reports a hang-up).
struct Sequencer {
  int clientId = 0;
  int pipeFds[2] = {-1, -1};
  std::mutex mutex;
  std::map<int, Port> ports;
  int nextPort = 0;
  std::string clientName = "Client";
};

struct ClientInfo {
  int client;
  char name[kNameBytes];
};

struct PortInfo {
  int client, port;
  unsigned int capability;
  int timestampQueue, timestampReal, timestamping;
  char name[kNameBytes];
};

struct PortSubscribe {
  Address sender, dest;
};

struct QuerySubscribe {
  Address root, addr;
  int type, index;
};

struct QueueStatus {
  unsigned int tick;
};

struct QueueTempo {
  unsigned int tempo, skew, skewBase;
  int ppq;
};

struct QueueTimer {
  int type;
  unsigned char id[64];  // A copy of the caller's timer id, never read.
};

struct RemoveEvents {
  int channel, queue, tag;
  unsigned int condition;
};

std::atomic<int> nextClientId{kFirstClientId};

void copyName(char (&to)[kNameBytes], const std::string& from) {
  std::strncpy(to, from.c_str(), kNameBytes - 1);
  to[kNameBytes - 1] = '\0';
}

Sequencer* sequencer(void* handle) { return static_cast<Sequencer*>(handle); }

}  // namespace

// Exported under libasound's own symbol version (see alsa_seq_standin.map),
// which is what Qtractor's references name.
extern "C" {

int snd_seq_open(void** handle, const char*, int, int) {
  if (handle == nullptr) return -EINVAL;
  auto* seq = new Sequencer;
  if (pipe2(seq->pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    delete seq;
    return -errno;
  }
  seq->clientId = nextClientId++;
  *handle = seq;
  return 0;
}

int snd_seq_close(void* handle) {
  Sequencer* seq = sequencer(handle);
  if (seq == nullptr) return -EINVAL;
  close(seq->pipeFds[0]);
  close(seq->pipeFds[1]);
  delete seq;
  return 0;
}

int snd_seq_client_id(void* handle) { return sequencer(handle)->clientId; }

int snd_seq_set_client_name(void* handle, const char* name) {
  Sequencer* seq = sequencer(handle);
  std::lock_guard lock(seq->mutex);
  seq->clientName = name != nullptr ? name : "";
  return 0;
}

int snd_seq_poll_descriptors_count(void*, short) { return 1; }

int snd_seq_poll_descriptors(void* handle, pollfd* fds, unsigned int space, short events) {
  if (space < 1 || fds == nullptr) return 0;
  fds[0].fd = sequencer(handle)->pipeFds[0];
  fds[0].events = static_cast<short>(events & POLLIN);
  fds[0].revents = 0;
  return 1;
}

// Queues: one number, no timing.
int snd_seq_alloc_queue(void*) { return 0; }
int snd_seq_free_queue(void*, int) { return 0; }
int snd_seq_control_queue(void*, int, int, int, void*) { return 0; }
int snd_seq_set_queue_tempo(void*, int, void*) { return 0; }
int snd_seq_set_queue_timer(void*, int, void*) { return 0; }

int snd_seq_get_queue_status(void*, int, void* status) {
  std::memset(status, 0, sizeof(QueueStatus));
  return 0;
}

int snd_seq_get_queue_tempo(void*, int, void* tempo) {
  auto* t = static_cast<QueueTempo*>(tempo);
  *t = QueueTempo{500000, kSkewBase, kSkewBase, 96};
  return 0;
}

// Ports: numbered from 0 per client, remembered for the info calls.
int snd_seq_create_simple_port(void* handle, const char* name, unsigned int caps, unsigned int) {
  Sequencer* seq = sequencer(handle);
  std::lock_guard lock(seq->mutex);
  const int port = seq->nextPort++;
  seq->ports[port] = Port{name != nullptr ? name : "", caps};
  return port;
}

int snd_seq_delete_simple_port(void* handle, int port) {
  Sequencer* seq = sequencer(handle);
  std::lock_guard lock(seq->mutex);
  return seq->ports.erase(port) == 1 ? 0 : -ENOENT;
}

int snd_seq_get_any_port_info(void* handle, int client, int port, void* info) {
  Sequencer* seq = sequencer(handle);
  if (client != seq->clientId) return -ENOENT;
  std::lock_guard lock(seq->mutex);
  auto found = seq->ports.find(port);
  if (found == seq->ports.end()) return -ENOENT;
  auto* p = static_cast<PortInfo*>(info);
  std::memset(p, 0, sizeof(PortInfo));
  p->client = client;
  p->port = port;
  p->capability = found->second.capability;
  copyName(p->name, found->second.name);
  return 0;
}

int snd_seq_get_port_info(void* handle, int port, void* info) {
  return snd_seq_get_any_port_info(handle, sequencer(handle)->clientId, port, info);
}

int snd_seq_set_port_info(void* handle, int port, void* info) {
  Sequencer* seq = sequencer(handle);
  std::lock_guard lock(seq->mutex);
  auto found = seq->ports.find(port);
  if (found == seq->ports.end()) return -ENOENT;
  found->second.name = static_cast<PortInfo*>(info)->name;
  return 0;
}

int snd_seq_get_any_client_info(void* handle, int client, void* info) {
  Sequencer* seq = sequencer(handle);
  if (client != seq->clientId) return -ENOENT;
  auto* c = static_cast<ClientInfo*>(info);
  std::lock_guard lock(seq->mutex);
  c->client = client;
  copyName(c->name, seq->clientName);
  return 0;
}

// Nobody else is on this sequencer, and nobody is subscribed to anything.
int snd_seq_query_next_client(void*, void*) { return -ENOENT; }
int snd_seq_query_next_port(void*, void*) { return -ENOENT; }
int snd_seq_query_port_subscribers(void*, void*) { return -ENOENT; }
int snd_seq_subscribe_port(void*, void*) { return 0; }
int snd_seq_unsubscribe_port(void*, void*) { return 0; }

// Events: output is dropped, input never comes.
int snd_seq_drain_output(void*) { return 0; }
int snd_seq_drop_input(void*) { return 0; }
int snd_seq_drop_output(void*) { return 0; }
int snd_seq_event_input(void*, void** event) {
  if (event != nullptr) *event = nullptr;
  return -EAGAIN;
}
int snd_seq_event_input_pending(void*, int) { return 0; }
int snd_seq_event_output(void*, void*) { return 0; }
int snd_seq_event_output_direct(void*, void*) { return 0; }
int snd_seq_free_event(void*) { return 0; }
int snd_seq_remove_events(void*, void*) { return 0; }

// The opaque records and their accessors.
std::size_t snd_seq_client_info_sizeof() { return sizeof(ClientInfo); }
int snd_seq_client_info_get_client(const void* info) {
  return static_cast<const ClientInfo*>(info)->client;
}
const char* snd_seq_client_info_get_name(void* info) {
  return static_cast<ClientInfo*>(info)->name;
}
void snd_seq_client_info_set_client(void* info, int client) {
  static_cast<ClientInfo*>(info)->client = client;
}

std::size_t snd_seq_port_info_sizeof() { return sizeof(PortInfo); }
unsigned int snd_seq_port_info_get_capability(const void* info) {
  return static_cast<const PortInfo*>(info)->capability;
}
const char* snd_seq_port_info_get_name(const void* info) {
  return static_cast<const PortInfo*>(info)->name;
}
int snd_seq_port_info_get_port(const void* info) {
  return static_cast<const PortInfo*>(info)->port;
}
void snd_seq_port_info_set_client(void* info, int client) {
  static_cast<PortInfo*>(info)->client = client;
}
void snd_seq_port_info_set_port(void* info, int port) { static_cast<PortInfo*>(info)->port = port; }
void snd_seq_port_info_set_timestamp_queue(void* info, int queue) {
  static_cast<PortInfo*>(info)->timestampQueue = queue;
}
void snd_seq_port_info_set_timestamp_real(void* info, int real) {
  static_cast<PortInfo*>(info)->timestampReal = real;
}
void snd_seq_port_info_set_timestamping(void* info, int enable) {
  static_cast<PortInfo*>(info)->timestamping = enable;
}

std::size_t snd_seq_port_subscribe_sizeof() { return sizeof(PortSubscribe); }
void snd_seq_port_subscribe_set_dest(void* info, const Address* addr) {
  static_cast<PortSubscribe*>(info)->dest = *addr;
}
void snd_seq_port_subscribe_set_sender(void* info, const Address* addr) {
  static_cast<PortSubscribe*>(info)->sender = *addr;
}

std::size_t snd_seq_query_subscribe_sizeof() { return sizeof(QuerySubscribe); }
const Address* snd_seq_query_subscribe_get_addr(const void* info) {
  return &static_cast<const QuerySubscribe*>(info)->addr;
}
int snd_seq_query_subscribe_get_index(const void* info) {
  return static_cast<const QuerySubscribe*>(info)->index;
}
void snd_seq_query_subscribe_set_index(void* info, int index) {
  static_cast<QuerySubscribe*>(info)->index = index;
}
void snd_seq_query_subscribe_set_root(void* info, const Address* addr) {
  static_cast<QuerySubscribe*>(info)->root = *addr;
}
void snd_seq_query_subscribe_set_type(void* info, int type) {
  static_cast<QuerySubscribe*>(info)->type = type;
}

std::size_t snd_seq_queue_status_sizeof() { return sizeof(QueueStatus); }
unsigned int snd_seq_queue_status_get_tick_time(const void* info) {
  return static_cast<const QueueStatus*>(info)->tick;
}

std::size_t snd_seq_queue_tempo_sizeof() { return sizeof(QueueTempo); }
unsigned int snd_seq_queue_tempo_get_skew(const void* info) {
  return static_cast<const QueueTempo*>(info)->skew;
}
unsigned int snd_seq_queue_tempo_get_skew_base(const void* info) {
  return static_cast<const QueueTempo*>(info)->skewBase;
}
void snd_seq_queue_tempo_set_ppq(void* info, int ppq) { static_cast<QueueTempo*>(info)->ppq = ppq; }
void snd_seq_queue_tempo_set_skew(void* info, unsigned int skew) {
  static_cast<QueueTempo*>(info)->skew = skew;
}
void snd_seq_queue_tempo_set_tempo(void* info, unsigned int tempo) {
  static_cast<QueueTempo*>(info)->tempo = tempo;
}

std::size_t snd_seq_queue_timer_sizeof() { return sizeof(QueueTimer); }
void snd_seq_queue_timer_set_id(void*, const void*) {}
void snd_seq_queue_timer_set_type(void* info, int type) {
  static_cast<QueueTimer*>(info)->type = type;
}

std::size_t snd_seq_remove_events_sizeof() { return sizeof(RemoveEvents); }
void snd_seq_remove_events_set_channel(void* info, int channel) {
  static_cast<RemoveEvents*>(info)->channel = channel;
}
void snd_seq_remove_events_set_condition(void* info, unsigned int flags) {
  static_cast<RemoveEvents*>(info)->condition = flags;
}
void snd_seq_remove_events_set_queue(void* info, int queue) {
  static_cast<RemoveEvents*>(info)->queue = queue;
}
void snd_seq_remove_events_set_tag(void* info, int tag) {
  static_cast<RemoveEvents*>(info)->tag = tag;
}
void snd_seq_remove_events_set_time(void*, const void*) {}

}  // extern "C"
