#include "event_port.h"

#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <cstddef>

#include "effect_host.h"
#include "midi_batch.h"
#include "vorn_brassvelour.h"

namespace {
// Atoms are laid out on 8-byte boundaries.
constexpr std::size_t padded(std::size_t size) { return (size + 7) & ~std::size_t{7}; }

// Calls `visit` with each record of `Header` that, header and body, lies
// within the `size` bytes from `first` on, stepping by header and padded body.
// The host's declared size is all there is: a record that runs past it ends
// the walk, since nothing after it can be located.
template <typename Header, typename BodySize, typename Visit>
void forEachWithin(const void* first, std::size_t size, BodySize bodySize, Visit visit) {
  const auto* bytes = static_cast<const std::uint8_t*>(first);
  std::size_t offset = 0;
  while (size - offset >= sizeof(Header)) {
    const auto* header = reinterpret_cast<const Header*>(bytes + offset);
    const std::size_t body = bodySize(*header);
    if (body > size - offset - sizeof(Header)) return;
    visit(*header);
    offset += padded(sizeof(Header) + body);
    if (offset > size) return;
  }
}
}  // namespace

EventPort::EventPort(const LV2_URID_Map* map) {
  if (!map) return;
  auto id = [map](const char* uri) { return map->map(map->handle, uri); };
  midiEvent_ = id(LV2_MIDI__MidiEvent);
  atomObject_ = id(LV2_ATOM__Object);
  atomBlank_ = id(LV2_ATOM__Blank);
  atomFloat_ = id(LV2_ATOM__Float);
  atomDouble_ = id(LV2_ATOM__Double);
  atomInt_ = id(LV2_ATOM__Int);
  atomLong_ = id(LV2_ATOM__Long);
  timePosition_ = id(LV2_TIME__Position);
  timeBeatsPerMinute_ = id(LV2_TIME__beatsPerMinute);
  understood_ = true;
}

void EventPort::read(const LV2_Atom_Sequence* sequence, EffectHost& host, MidiBatch& batch,
                     VornBrassvelour& effect) const {
  if (!sequence || !understood_) return;
  batch.clear();
  // The events follow the sequence's own header within its declared size.
  if (sequence->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
  const auto eventBodySize = [](const LV2_Atom_Event& event) { return event.body.size; };
  forEachWithin<LV2_Atom_Event>(
      &sequence->body + 1, sequence->atom.size - sizeof(LV2_Atom_Sequence_Body), eventBodySize,
      [&](const LV2_Atom_Event& event) {
        const LV2_Atom& body = event.body;
        if (body.type == midiEvent_) {
          const auto* bytes = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&body));
          const auto frame = static_cast<std::int32_t>(event.time.frames);
          if (!batch.add(bytes, body.size, frame)) {
            effect.processEvents(batch.events());
            batch.clear();
            batch.add(bytes, body.size, frame);
          }
        } else if ((body.type == atomObject_ || body.type == atomBlank_) &&
                   body.size >= sizeof(LV2_Atom_Object_Body)) {
          const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&body);
          if (object->body.otype == timePosition_) readPosition(object, host);
        }
      });
  if (!batch.empty()) effect.processEvents(batch.events());
}

void EventPort::readPosition(const LV2_Atom_Object* position, EffectHost& host) const {
  // The properties follow the object's header, within the object's size.
  const LV2_Atom* tempo = nullptr;
  const auto valueSize = [](const LV2_Atom_Property_Body& property) { return property.value.size; };
  forEachWithin<LV2_Atom_Property_Body>(&position->body + 1,
                                        position->atom.size - sizeof(LV2_Atom_Object_Body),
                                        valueSize, [&](const LV2_Atom_Property_Body& property) {
                                          if (!tempo && property.key == timeBeatsPerMinute_)
                                            tempo = &property.value;
                                        });
  if (!tempo) return;
  // Hosts send the tempo as a float, some as another number type.
  if (tempo->type == atomFloat_ && tempo->size >= sizeof(float)) {
    host.setTransportTempo(reinterpret_cast<const LV2_Atom_Float*>(tempo)->body);
  } else if (tempo->type == atomDouble_ && tempo->size >= sizeof(double)) {
    host.setTransportTempo(reinterpret_cast<const LV2_Atom_Double*>(tempo)->body);
  } else if (tempo->type == atomInt_ && tempo->size >= sizeof(std::int32_t)) {
    host.setTransportTempo(reinterpret_cast<const LV2_Atom_Int*>(tempo)->body);
  } else if (tempo->type == atomLong_ && tempo->size >= sizeof(std::int64_t)) {
    host.setTransportTempo(
        static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(tempo)->body));
  }
}
