// compare_wav A.wav B.wav TOLERANCE
// Compares two audio files sample by sample: prints how many samples differ
// and by how much at most, and fails when they differ in length or channels,
// or by more than TOLERANCE (0: bit for bit).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "scratch_files.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: compare_wav A.wav B.wav TOLERANCE\n");
    return 2;
  }
  try {
    const Audio a = readAudio(argv[1]);
    const Audio b = readAudio(argv[2]);
    const double tolerance = std::atof(argv[3]);
    if (a.channels != b.channels || a.samples.size() != b.samples.size()) {
      std::printf("different lengths or channels (%lld frames of %d, %lld frames of %d)\n",
                  a.frames(), a.channels, b.frames(), b.channels);
      return 1;
    }
    std::size_t differing = 0;
    double largest = 0.0;
    bool finite = true;
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
      if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(float)) == 0) continue;
      ++differing;
      const double difference = std::fabs(double{a.samples[i]} - double{b.samples[i]});
      finite = finite && std::isfinite(difference);
      if (difference > largest) largest = difference;
    }
    const bool within = finite && (differing == 0 || (tolerance > 0 && largest <= tolerance));
    std::printf("%zu of %zu samples differ, by at most %.3g%s\n", differing, a.samples.size(),
                largest, within ? "" : ": above the tolerance");
    return within ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "compare_wav: %s\n", error.what());
    return 2;
  }
}
