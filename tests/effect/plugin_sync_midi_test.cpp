// Tempo sync arithmetic and MIDI control as a host drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "test_host.h"
#include "vst_control_change.h"

namespace {

using testhost::HostState;
using testhost::Plugin;

void block(Plugin& p, int frames = 64) { p.render(std::vector<float>(frames, 0.0f)); }

float resolutionValue(int k) { return static_cast<float>(k) / 21.0f; }

struct SyncFixture : ::testing::Test {
  HostState host;
  std::unique_ptr<Plugin> p;

  void start(float rate = 44100.0f) { p = std::make_unique<Plugin>(rate, &host); }
  void syncOn(int division) {
    p->set(9, resolutionValue(division));
    p->set(8, 1.0f);
    block(*p);
  }
};

TEST_F(SyncFixture, QuarterNotesAt120Bpm) {
  start();
  syncOn(5);                    // "1/4": 22050 samples
  EXPECT_EQ(p->get(7), 0.25f);  // 2 divisions, unchanged
  EXPECT_EQ(p->get(2), 0.5f);   // 1 division, unchanged
  EXPECT_EQ(p->display(2), "1");
  EXPECT_EQ(p->display(7), "2");
  EXPECT_EQ(p->display(9), "1/4");
}

TEST_F(SyncFixture, EighthTripletsAndDottedSixteenths) {
  start();
  syncOn(12);  // "1/8 T": 7350 samples
  EXPECT_EQ(p->display(2), "3");
  EXPECT_EQ(p->display(7), "6");
  syncOn(18);  // "1/16 P": factor 320/3, 826.875 samples
  // Max: round(44100 / 826.875) = 53 divisions; Delay: round(22050 / 826.875) = 27.
  EXPECT_EQ(p->display(7), "53");
  EXPECT_EQ(p->display(2), "27");
  EXPECT_FLOAT_EQ(p->get(7), 826.875f * 53.0f / 176400.0f);
  EXPECT_FLOAT_EQ(p->get(2), 27.0f / 53.0f);
}

TEST_F(SyncFixture, DelayZeroBecomesOneDivision) {
  start();
  p->set(2, 0.0f);
  syncOn(5);
  EXPECT_EQ(p->get(2), 0.5f);
  EXPECT_EQ(p->display(2), "1");
}

TEST_F(SyncFixture, RewrittenValuesGoIntoTheProgramAndStayWhenSyncGoesOff) {
  start();
  p->set(2, 0.6f);
  syncOn(5);
  EXPECT_EQ(p->get(2), 0.5f);
  p->set(8, 0.0f);
  block(*p);
  EXPECT_EQ(p->get(2), 0.5f);
  EXPECT_EQ(p->display(2), "500.0 ms");
  p->dispatch(effSetProgram, 0, 1);
  p->dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(p->get(2), 0.5f);
}

// Sync can rewrite Max Delay above 1: three dotted halves at 120 bpm are
// 198450 samples, 1.125 of four seconds. Applying the program again (a
// program switch and back) must keep it, and with it the delay time.
TEST_F(SyncFixture, MaxDelayRewrittenAboveOneSurvivesProgramSwitches) {
  start();
  p->set(7, 1.0f);
  syncOn(21);  // "1/2 P": 66150 samples
  EXPECT_EQ(p->get(7), 1.125f);
  p->set(8, 0.0f);
  block(*p);
  EXPECT_EQ(p->display(2), "1.500 s");
  p->dispatch(effSetProgram, 0, 1);
  p->dispatch(effSetProgram, 0, 0);
  block(*p);
  EXPECT_EQ(p->get(7), 1.125f);
  EXPECT_EQ(p->display(2), "1.500 s");
  EXPECT_EQ(p->display(7), "4.500 s");
  // A host's own value above 1 is still taken as 1.
  p->set(7, 1.125f);
  EXPECT_EQ(p->get(7), 1.0f);
}

TEST_F(SyncFixture, TempoIsReadWhenSyncIsSwitchedOn) {
  host.timeInfo.tempo = 60.0;
  start();
  syncOn(5);  // 44100 samples per quarter at 60 bpm
  EXPECT_EQ(p->display(7), "1");
  EXPECT_EQ(host.count(audioMasterGetTime), 1);
  host.timeInfo.tempo = 240.0;
  p->set(2, 0.7f);  // recomputed with the stored tempo
  block(*p);
  EXPECT_EQ(p->display(7), "1");
  p->set(8, 1.0f);  // set on again: the host is asked again
  block(*p);
  EXPECT_EQ(p->display(7), "4");
  EXPECT_EQ(host.count(audioMasterGetTime), 2);
}

TEST_F(SyncFixture, HostWithoutTimeInfoMeans120Bpm) {
  host.sendsTimeInfo = false;
  host.timeInfo.tempo = 60.0;
  start();
  syncOn(5);
  EXPECT_EQ(p->display(7), "2");
}

TEST_F(SyncFixture, RecordWithoutValidTempoKeepsThePreviousTempo) {
  host.timeInfo.tempo = 60.0;
  start();
  syncOn(5);
  host.timeInfo.tempo = 240.0;
  host.timeInfo.flags = 0;
  p->set(8, 1.0f);
  block(*p);
  EXPECT_EQ(p->display(7), "1");
}

// Fault: a tempo of 0 (a stopped transport in some hosts), negative, NaN or
// infinite used to make the division infinite and put NaN into the delay.
TEST_F(SyncFixture, UnusableHostTemposAreIgnored) {
  host.timeInfo.tempo = 60.0;
  start();
  syncOn(5);
  for (double bad : {0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e300, 1e-60}) {
    host.timeInfo.tempo = bad;
    p->set(8, 1.0f);
    const std::vector<float> out = p->render(std::vector<float>(512, 0.3f));
    for (float v : out) ASSERT_TRUE(std::isfinite(v)) << bad;
    EXPECT_EQ(p->display(7), "1") << bad;
    EXPECT_EQ(p->get(7), 0.25f) << bad;
    EXPECT_EQ(p->get(2), 1.0f) << bad;
  }
}

// Fault: a division longer than the delay line used to read a wrapped
// position; now the maximum is limited to what the line holds.
TEST_F(SyncFixture, SlowTempoDivisionIsLimitedToTheLine) {
  host.timeInfo.tempo = 30.0;  // a whole note lasts 352800 samples at 44.1 kHz
  start();
  p->set(1, 1.0f);
  p->set(5, 0.0f);
  p->set(7, 1.0f);
  p->set(2, 1.0f);
  syncOn(7);
  const float longest = 262144.0f - 2.0f;
  EXPECT_FLOAT_EQ(p->get(7), longest / 176400.0f);
  EXPECT_EQ(p->get(2), 1.0f);
  p->suspend();
  p->resume();
  std::vector<float> in(262200, 0.0f);
  in[0] = 0.5f;
  const std::vector<float> out = p->render(in, 4096);
  for (std::size_t n = 0; n < 262142; ++n) ASSERT_LT(std::fabs(out[n]), 1e-15f) << n;
  EXPECT_GT(std::fabs(out[262142]), 0.1f);
}

TEST(Midi, ControllersSetTheirParameters) {
  Plugin p;
  const std::pair<int, int> map[] = {{1, 2},  {7, 1},  {11, 10}, {26, 9},  {29, 6}, {71, 4},
                                     {74, 3}, {84, 5}, {92, 0},  {102, 7}, {103, 8}};
  for (auto [controller, parameter] : map) {
    p.controlChange(0, controller, 100);
    EXPECT_EQ(p.get(parameter), 100.0f / 127.0f) << controller;
  }
}

TEST(Midi, AnyChannelAndOnlyMappedControllers) {
  Plugin p;
  p.controlChange(15, 1, 127);  // channel 16
  EXPECT_EQ(p.get(2), 1.0f);
  p.controlChange(0, 2, 0);  // not mapped
  p.controlChange(0, 64, 0);
  EXPECT_EQ(p.get(2), 1.0f);
}

TEST(Midi, SyncSwitchesAtHalfway) {
  Plugin p;
  p.controlChange(0, 103, 64);
  EXPECT_EQ(p.display(8), "On");
  block(p);
  // 1/128 at 120 bpm is 689.0625 samples: 32 of them in the delay, 64 in the maximum.
  EXPECT_EQ(p.display(2), "32");
  EXPECT_EQ(p.display(7), "64");
  p.controlChange(0, 103, 63);
  EXPECT_EQ(p.display(8), "Off");
}

TEST(Midi, OtherEventsAreIgnoredAndAlwaysAccepted) {
  Plugin p;
  VstMidiEvent noteOn = midiEvent(0x90, 1, 100);
  VstEvent sysex{};
  sysex.type = kVstSysExType;
  VstEvents events{};
  events.numEvents = 2;
  events.events[0] = reinterpret_cast<VstEvent*>(&noteOn);
  events.events[1] = &sysex;
  EXPECT_EQ(p.dispatch(effProcessEvents, 0, 0, &events), 1);
  EXPECT_EQ(p.get(2), 0.5f);
}

TEST(Midi, LongEventListsAreReadWhole) {
  Plugin p;
  // Hosts allocate the list with as many pointers as they send.
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[3];
  } list{};
  VstMidiEvent midi[3]{};
  const int controllers[3] = {92, 7, 74};
  for (int i = 0; i < 3; ++i) {
    midi[i] = controlChangeEvent(3, controllers[i], 64);
    list.events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
  }
  list.numEvents = 3;
  EXPECT_EQ(p.dispatch(effProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(p.get(0), 64.0f / 127.0f);
  EXPECT_EQ(p.get(1), 64.0f / 127.0f);
  EXPECT_EQ(p.get(3), 64.0f / 127.0f);
}

// The byte count is the size of the host's record: an event too short to
// hold its message is skipped (here the record holds one anyway, so a read of
// it would show), one with room to spare is read as usual. The short record
// is a heap block of exactly its size, so AddressSanitizer sees any read
// past it.
TEST(Midi, EventsAreReadOnlyWithinTheirByteCount) {
  Plugin p;
  auto send = [&](VstInt32 byteSize, std::size_t allocated, int controller) {
    std::vector<std::uint8_t> record(allocated, 0);
    VstMidiEvent midi = controlChangeEvent(0, controller, 127);
    midi.byteSize = byteSize;
    std::memcpy(record.data(), &midi, std::min(allocated, sizeof midi));
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(record.data());
    EXPECT_EQ(p.dispatch(effProcessEvents, 0, 0, &events), 1);
  };
  send(24, sizeof(VstMidiEvent), 92);  // FeedBack
  send(-32, sizeof(VstMidiEvent), 92);
  send(8, 8, 92);
  EXPECT_EQ(p.get(0), 0.0f);
  send(27, 27, 92);  // exactly the message's bytes
  EXPECT_EQ(p.get(0), 1.0f);
  send(4096, 4096, 7);  // Mix
  EXPECT_EQ(p.get(1), 1.0f);
}

TEST(Midi, InvalidDataBytesClampToZero) {
  Plugin p;
  p.controlChange(0, 92, 0xC0);  // not a valid data byte: -64 / 127, clamped to 0
  EXPECT_EQ(p.get(0), 0.0f);
}

}  // namespace
