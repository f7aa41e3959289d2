// Speaker-arrangement helpers. An arrangement is allocated with exactly as
// many speaker records as it has channels, so it may be shorter than the
// declared VstSpeakerArrangement.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "audio_effect_x.h"

namespace {
// At most 63 characters of the 64-byte name are copied, keeping the last byte for the terminator.
constexpr std::size_t kNameCharacters = sizeof(VstSpeakerProperties::name) - 1;
}  // namespace

bool AudioEffectX::allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 nbChannels) {
  if (!arrangement || nbChannels < 0) return false;
  // Any arrangement already held is freed first, so a reused slot does not leak; if calloc then
  // fails, *arrangement is left null.
  deallocateArrangement(arrangement);
  // Only the header up to speakers plus one record per channel: with 2 channels and the 112-byte
  // record that is 8 + 224 = 232 bytes; 0 channels gives the 8-byte header alone.
  const std::size_t bytes = offsetof(VstSpeakerArrangement, speakers) +
                            sizeof(VstSpeakerProperties) * static_cast<std::size_t>(nbChannels);
  // calloc zeroes the block, so type and every speaker field start at zero.
  auto* fresh = static_cast<VstSpeakerArrangement*>(std::calloc(1, bytes));
  if (!fresh) return false;
  fresh->numChannels = nbChannels;
  *arrangement = fresh;
  return true;
}

bool AudioEffectX::deallocateArrangement(VstSpeakerArrangement** arrangement) {
  if (!arrangement) return false;
  std::free(*arrangement);
  *arrangement = nullptr;
  return true;
}

bool AudioEffectX::copySpeaker(VstSpeakerProperties* to, VstSpeakerProperties* from) {
  if (!to || !from) return false;
  // The source name need not be terminated inside its field.
  std::size_t length = 0;
  while (length < kNameCharacters && from->name[length] != 0) ++length;
  std::memcpy(to->name, from->name, length);
  // Zero-fills the rest of the field, so the copy is terminated even when the source used all 64
  // bytes.
  std::memset(to->name + length, 0, sizeof(to->name) - length);
  to->type = from->type;
  to->azimuth = from->azimuth;
  to->elevation = from->elevation;
  to->radius = from->radius;
  to->reserved = from->reserved;
  std::memcpy(to->future, from->future, sizeof(to->future));
  return true;
}

bool AudioEffectX::matchArrangement(VstSpeakerArrangement** to, VstSpeakerArrangement* from) {
  if (!from || !to) return false;
  if (!deallocateArrangement(to) || !allocateArrangement(to, from->numChannels)) return false;
  (*to)->type = from->type;
  for (VstInt32 i = 0; i < from->numChannels; ++i) {
    if (!copySpeaker(&(*to)->speakers[i], &from->speakers[i])) return false;
  }
  return true;
}
