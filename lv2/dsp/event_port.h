// Reads the plug-in's atom input: MIDI messages for the effect's controller
// map, and the host's transport position for the tempo tempo sync reads.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

class EffectHost;
class MidiBatch;
class VornBrassvelour;

class EventPort {
 public:
  // Without a map nothing on the port can be understood, and it is ignored.
  explicit EventPort(const LV2_URID_Map* map);

  // Hands every MIDI message of `sequence` to `effect` (in batches through
  // `batch`) and the latest transport tempo to `host`. All of a block's
  // messages act before its first frame, as a VST host delivers them.
  void read(const LV2_Atom_Sequence* sequence, EffectHost& host, MidiBatch& batch,
            VornBrassvelour& effect) const;

 private:
  void readPosition(const LV2_Atom_Object* position, EffectHost& host) const;

  bool understood_ = false;
  LV2_URID midiEvent_ = 0;
  LV2_URID atomObject_ = 0;
  LV2_URID atomBlank_ = 0;
  LV2_URID atomFloat_ = 0;
  LV2_URID atomDouble_ = 0;
  LV2_URID atomInt_ = 0;
  LV2_URID atomLong_ = 0;
  LV2_URID timePosition_ = 0;
  LV2_URID timeBeatsPerMinute_ = 0;
};
