// The CLAP plug-in's saved state, as a host hands it back from a session
// file: any bytes. A state is either refused whole, leaving every value as
// it was, or applied; an applied state saved again reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "clap/clap_state.h"
#include "vorn_brassvelour.h"

namespace {
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "clap_state oracle: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static VornBrassvelour effect(nullptr);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ClapState before = ClapState::capture(effect);
  const std::optional<ClapState> state = ClapState::parse(text);
  if (!state) {
    if (ClapState::capture(effect).format(effect) != before.format(effect))
      fail("a refused state changed the effect");
    return 0;
  }
  state->apply(effect);
  const std::string saved = ClapState::capture(effect).format(effect);
  const std::optional<ClapState> again = ClapState::parse(saved);
  if (!again) fail("a state the plug-in saved does not read back");
  if (again->format(effect) != saved) fail("a saved state reads back differently");
  return 0;
}
