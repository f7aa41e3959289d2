#include "event_port.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include "effect_host.h"
#include "midi_batch.h"
#include "vorn_brassvelour.h"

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
  LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
    const LV2_Atom& body = event->body;
    if (body.type == midiEvent_) {
      const auto* bytes = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&body));
      const auto frame = static_cast<std::int32_t>(event->time.frames);
      if (!batch.add(bytes, body.size, frame)) {
        effect.processEvents(batch.events());
        batch.clear();
        batch.add(bytes, body.size, frame);
      }
    } else if (body.type == atomObject_ || body.type == atomBlank_) {
      const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&body);
      if (object->body.otype == timePosition_) readPosition(object, host);
    }
  }
  if (!batch.empty()) effect.processEvents(batch.events());
}

void EventPort::readPosition(const LV2_Atom_Object* position, EffectHost& host) const {
  const LV2_Atom* tempo = nullptr;
  lv2_atom_object_get(position, timeBeatsPerMinute_, &tempo, 0);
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
