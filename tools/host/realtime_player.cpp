/*
 * Runs the plug-in on a background thread at the file's real-time pace, looping the file and
 * discarding the output. start launches run on a thread, and stop sets a flag and joins it.
 * blocksBegun_ and blocksDone_ let another thread wait in waitForNextBlock for a block that starts
 * after its call. playing_ drops to false when run ends, whether through stop or a HostError,
 * whose message is kept in failure_.
 */
#include "realtime_player.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "audio_buffers.h"
#include "host_error.h"

RealtimePlayer::RealtimePlayer(const Plugin& plugin, std::unique_ptr<AudioReader> file,
                               TransportClock& clock)
    : plugin_(plugin), file_(std::move(file)), clock_(clock) {}

namespace {
constexpr auto kBlockPollInterval = std::chrono::milliseconds(1);
}  // namespace

void RealtimePlayer::start() {
  // playing_ is set before the thread exists, so a waitForNextBlock right after start does not
  // return false at once.
  playing_ = true;
  thread_ = std::thread([this] { run(); });
}

bool RealtimePlayer::waitForNextBlock(std::chrono::milliseconds limit) const {
  // A block already in progress does not count. With 5 blocks begun and 4 done, the target is 6,
  // so the wait lasts until the next block completes.
  const std::uint64_t target = blocksBegun_.load() + 1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (playing_.load()) {
    if (blocksDone_.load() >= target) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kBlockPollInterval);
  }
  return false;
}

std::chrono::milliseconds RealtimePlayer::blockDuration() const {
  if (!file_) return std::chrono::milliseconds(0);
  // The added millisecond keeps a short block from yielding zero.
  return std::chrono::milliseconds(1 + 1000 * plugin_.host().blockSize / file_->sampleRate());
}

void RealtimePlayer::stop() {
  // playing_ is cleared by run itself on exit. After the join the thread is no longer joinable, so
  // a second stop does nothing.
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
}

void RealtimePlayer::run() {
  AudioThreadScope audioThread;
  const int blockSize = plugin_.host().blockSize;
  const int numInputs = std::max(plugin_.effect()->numInputs, 0);
  const int numOutputs = std::max(plugin_.effect()->numOutputs, 0);
  const int fileChannels = file_->channels();
  const double sampleRate = file_->sampleRate();
  AudioBuffers inputs(numInputs, blockSize);
  AudioBuffers outputs(numOutputs, blockSize);
  std::vector<float> fileBlock(static_cast<std::size_t>(blockSize * fileChannels));

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  std::int64_t frame = 0;
  try {
    while (!stopRequested_) {
      std::int64_t got = file_->read(fileBlock.data(), blockSize);
      // On a short read the file wraps. With 100 frames left and a block of 512, it rewinds and
      // reads the other 412 from the start. A file shorter than a block leaves a remainder, which
      // the next line zero-fills.
      if (got < blockSize) {
        // Loop: the rest of the block comes from the start of the file.
        file_->rewind();
        got += file_->read(fileBlock.data() + got * fileChannels, blockSize - got);
      }
      std::fill(fileBlock.begin() + got * fileChannels, fileBlock.end(), 0.0f);
      inputs.clear();
      for (int input = 0; input < numInputs; ++input) {
        // A mono file feeds every input. Inputs beyond the file's channels stay silent from the
        // clear.
        const int source = fileChannels == 1 ? 0 : input;
        if (source >= fileChannels) continue;
        float* channel = inputs.channel(input);
        for (int i = 0; i < blockSize; ++i) channel[i] = fileBlock[i * fileChannels + source];
      }
      clock_.moveTo(frame);
      // Counting before and after process lets waitForNextBlock tell a finished block from one in
      // progress.
      blocksBegun_.fetch_add(1);
      plugin_.process(inputs.pointers(), outputs.pointers(), blockSize, numOutputs);
      blocksDone_.fetch_add(1);
      frame += blockSize;
      // Sleeping until a time measured from the start keeps processing time from adding up as
      // drift. When the loop is behind, the sleep returns at once.
      std::this_thread::sleep_until(started +
                                    std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(frame / sampleRate)));
    }
  } catch (const HostError& error) {
    // Only HostError is caught; in either case, playing_ still falls below.
    failure_ = error.what();
  }
  playing_ = false;
}
