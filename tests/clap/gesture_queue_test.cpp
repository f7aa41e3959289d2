// The editor's gestures on their way to a CLAP host that neither processes
// nor flushes for a while (Qtractor with its transport stopped): however
// long the drag, the host gets whole gestures, a begin always with its end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brassvelour_clap.h"
#include "clap_effect_host.h"

namespace {

class EditorGestures : public ::testing::Test {
 protected:
  EditorGestures() { host.attach(&effect); }

  void call(VstInt32 opcode, VstInt32 parameter, float value = 0.0f) {
    ClapEffectHost::callback(&effect, opcode, parameter, 0, nullptr, value);
  }
  void drag(VstInt32 parameter, int moves) {
    call(audioMasterBeginEdit, parameter);
    for (int i = 0; i < moves; ++i) call(audioMasterAutomate, parameter, i / 1000.0f);
    call(audioMasterEndEdit, parameter);
  }
  std::vector<GestureEvent> drain() {
    std::vector<GestureEvent> events;
    GestureEvent event;
    while (host.gestures().pop(event)) events.push_back(event);
    return events;
  }

  AEffect effect{};
  ClapEffectHost host;
};

using Kind = GestureEvent::Kind;

// Per parameter: begin, values, end, and again; nothing outside a gesture.
void expectWholeGestures(const std::vector<GestureEvent>& events) {
  std::vector<bool> open(VornBrassvelour::kNumParams, false);
  for (const GestureEvent& event : events) {
    const auto p = event.parameter;
    ASSERT_LT(p, open.size());
    if (event.kind == Kind::kBegin) {
      EXPECT_FALSE(open[p]) << "a second begin for " << p;
    } else {
      EXPECT_TRUE(open[p]) << "outside a gesture: " << p;
    }
    open[p] = event.kind != Kind::kEnd;
  }
  for (std::size_t p = 0; p < open.size(); ++p) EXPECT_FALSE(open[p]) << "no end for " << p;
}

TEST_F(EditorGestures, LongDragsIntoAFullQueueStillEndEveryGestureTheyBegan) {
  drag(0, 1000);
  // The ring is full now: these arrive with room left only for ends.
  for (VstInt32 p = 0; p < VornBrassvelour::kNumParams; ++p) drag(p, 3);
  const std::vector<GestureEvent> events = drain();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, Kind::kBegin);
  EXPECT_EQ(events.back().kind, Kind::kEnd);
  EXPECT_EQ(events.back().parameter, 0u);
  expectWholeGestures(events);

  // Drained, the queue takes a whole gesture again.
  drag(3, 2);
  const std::vector<GestureEvent> again = drain();
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(again[0].kind, Kind::kBegin);
  EXPECT_EQ(again[1].kind, Kind::kValue);
  EXPECT_EQ(again[3].kind, Kind::kEnd);
}

TEST_F(EditorGestures, GesturesOpenAtOnceKeepTheirEndsWhenTheQueueFills) {
  // Every parameter's gesture begins, then values fill the ring.
  for (VstInt32 p = 0; p < VornBrassvelour::kNumParams; ++p) call(audioMasterBeginEdit, p);
  for (int i = 0; i < 1000; ++i) call(audioMasterAutomate, i % VornBrassvelour::kNumParams, 0.5f);
  for (VstInt32 p = 0; p < VornBrassvelour::kNumParams; ++p) call(audioMasterEndEdit, p);
  // An end whose begin was never sent, and a parameter that does not exist.
  call(audioMasterEndEdit, 4);
  call(audioMasterBeginEdit, VornBrassvelour::kNumParams);
  const std::vector<GestureEvent> events = drain();
  expectWholeGestures(events);
  int ends = 0;
  for (const GestureEvent& event : events) ends += event.kind == Kind::kEnd;
  EXPECT_EQ(ends, VornBrassvelour::kNumParams);
}

// Through the plug-in: a flush after a drag the queue could not hold gives
// the host the whole gesture, ending on the drag's last value.
TEST(EditorGesturesToTheHost, ADragTooLongForTheQueueEndsOnItsLastValue) {
  clap_host host{};
  host.get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; };
  clap_plugin* plugin = BrassvelourClap::create(&host);
  ASSERT_NE(plugin, nullptr);
  const std::unique_ptr<BrassvelourClap> owner(BrassvelourClap::of(plugin));
  BrassvelourClap& clap = *owner;
  ASSERT_TRUE(clap.init());
  VornBrassvelour& effect = clap.effect();
  effect.beginEdit(VornBrassvelour::kFeedback);
  for (int i = 1; i <= 1000; ++i)
    effect.setParameterAutomated(VornBrassvelour::kFeedback, i / 1000.0f);
  effect.endEdit(VornBrassvelour::kFeedback);

  struct Received {
    std::uint16_t type;
    double value;
  };
  std::vector<Received> received;
  clap_output_events out{
      &received, [](const clap_output_events* list, const clap_event_header* event) {
        double value = 0.0;
        if (event->type == CLAP_EVENT_PARAM_VALUE)
          value = reinterpret_cast<const clap_event_param_value*>(event)->value;
        static_cast<std::vector<Received>*>(list->ctx)->push_back({event->type, value});
        return true;
      }};
  clap.flush(nullptr, &out);
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(received.back().type, CLAP_EVENT_PARAM_GESTURE_END);
  const Received& last = received[received.size() - 2];
  EXPECT_EQ(last.type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(last.value, 1.0);
}

}  // namespace
