// What vsthost reads from its user: the command line and audio files. The
// first byte chooses which. A command line may only parse or fail with a
// usage error; an audio file may only open and read, or fail with a host
// error, and never yield more frames than asked for.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/host/audio_file.h"
#include "tools/host/host_error.h"
#include "tools/host/options.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "vsthost_input oracle: %s\n", what);
  std::abort();
}

// Arguments separated by zero bytes.
void parseArguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back().push_back(static_cast<char>(data[i]));
  }
  try {
    const Command command = parseCommandLine(args);
    if (const auto* render = std::get_if<RenderOptions>(&command)) {
      if (render->setup.blockSize <= 0) fail("block size not positive");
      for (const ParameterSetting& setting : render->setup.parameters)
        if (!(setting.value >= 0.0f && setting.value <= 1.0f))
          fail("parameter value outside [0, 1]");
    }
  } catch (const UsageError&) {
  }
}

// The file is written where this process alone writes.
const std::string& scratchPath() {
  static const std::string path = "/tmp/vsthost-input-fuzz-" + std::to_string(getpid()) + ".wav";
  return path;
}

void readAudio(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratchPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    AudioReader reader(path);
    if (reader.channels() < 1 || reader.sampleRate() < 1) fail("opened without channels or rate");
    constexpr std::int64_t kBlockFrames = 64;
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames * reader.channels()));
    for (int pass = 0; pass < 2; ++pass) {
      // Bounded: a header may claim any length.
      for (int blocks = 0; blocks < 4096; ++blocks) {
        const std::int64_t got = reader.read(block.data(), kBlockFrames);
        if (got < 0 || got > kBlockFrames) fail("read more frames than asked for");
        if (got == 0) break;
      }
      reader.rewind();
    }
  } catch (const HostError&) {
  }
  unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    parseArguments(data + 1, size - 1);
  else
    readAudio(data + 1, size - 1);
  return 0;
}
