// The eleven parameters as a CLAP host sees them: ids (the effect's indices,
// fixed for ever), ranges, flags, and their values as text both ways.
//
// CLAP values are the other formats' normalised values, except that the
// enumerated Resolution counts its divisions 0 to 21. Every normalised value
// survives the trip to a CLAP value and back unchanged.
#pragma once

#include <cstdint>

#include "clap_abi.h"

class VornBrassvelour;

namespace clap_parameters {

inline constexpr std::uint32_t kCount = 11;

bool describe(VornBrassvelour& effect, std::uint32_t index, clap_param_info& info);
bool valid(clap_id id);

// The effect's normalised value for the CLAP `value` of parameter `id`, and back.
float normalised(clap_id id, double value);
double clapValue(clap_id id, float normalised);

// The text of `value` as the effect shows it, with its unit once. False for
// an unknown id or a buffer too small for the text.
bool toText(VornBrassvelour& effect, clap_id id, double value, char* text, std::uint32_t capacity);
// Reads what toText writes (the unit may be left out). False when the text
// is not a value of the parameter.
bool fromText(VornBrassvelour& effect, clap_id id, const char* text, double& value);

}  // namespace clap_parameters
