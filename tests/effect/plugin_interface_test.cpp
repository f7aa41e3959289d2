// What a host sees of the plug-in: identity, parameters, programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "kernel_request.h"
#include "test_host.h"

namespace {

using testhost::HostState;
using testhost::Plugin;

std::string dispatchText(Plugin& p, VstInt32 opcode) {
  char text[testhost::kTextBytes] = {};
  EXPECT_EQ(p.dispatch(opcode, 0, 0, text), 1);
  return text;
}

TEST(PluginIdentity, RecordAndStringsAsAHostSeesThem) {
  Plugin p;
  const AEffect* e = p.effect();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->numPrograms, 2);
  EXPECT_EQ(e->numParams, 11);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
#if BRASSVELOUR_PLUGIN_HAS_EDITOR
  EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsHasEditor);
#else
  // Built without the GUI: a host must not be told there is an editor.
  EXPECT_EQ(e->flags, effFlagsCanReplacing);
  EXPECT_EQ(p.dispatch(effEditOpen), 0);
#endif
  EXPECT_EQ(e->uniqueID, fourCharCode('Q', 'v', 'r', 'l'));
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->initialDelay, 0);
  EXPECT_EQ(dispatchText(p, effGetEffectName), "Brassvelour 1.0.2");
  EXPECT_EQ(dispatchText(p, effGetVendorString), "Vorn @ Pendrawickholme");
  EXPECT_EQ(dispatchText(p, effGetProductString), "VORN classic effects");
  EXPECT_EQ(p.dispatch(effGetVendorVersion), 1);
  EXPECT_EQ(p.dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(p.dispatch(effEditGetRect), 0);
}

TEST(PluginIdentity, CanDoAnswersOneOrZeroExactly) {
  Plugin p;
  auto canDo = [&](const char* what) {
    char text[64];
    std::strcpy(text, what);
    return p.dispatch(effCanDo, 0, 0, text);
  };
  EXPECT_EQ(canDo("receiveVstEvents"), 1);
  EXPECT_EQ(canDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(canDo("receiveVstTimeInfo"), 1);
  EXPECT_EQ(canDo("ReceiveVstEvents"), 0);
  EXPECT_EQ(canDo("bypass"), 0);
  EXPECT_EQ(canDo(""), 0);
}

TEST(PluginIdentity, AsksTheHostOnceAboutTimeInfo) {
  HostState host;
  Plugin p(44100.0f, &host);
  int asked = 0;
  for (const auto& call : host.calls) {
    asked += call.opcode == audioMasterCanDo && call.text == "sendVstTimeInfo";
  }
  EXPECT_EQ(asked, 1);
}

TEST(PluginIdentity, HostWithoutVersionGetsNoEffect) {
  HostState host;
  host.versionAnswer = 0;
  // The entry point asks the version before creating anything; no effect exists.
  EXPECT_THROW(Plugin(44100.0f, &host), std::runtime_error);
}

TEST(PluginParameters, NamesLabelsAndDefaults) {
  Plugin p;
  const char* names[] = {"FeedBack",   "Mix Dry/Wet", "Delay", "Cutoff",     "Resonance", "ITime",
                         "Saturation", "Max Delay",   "Sync",  "Resolution", "Mode"};
  const char* labels[] = {" % ", " % ", " ms ", " Hz ", " % ", "", "%", "ms", "", "", ""};
  const float defaults[] = {0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.5f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(p.name(i), names[i]);
    EXPECT_EQ(p.label(i), labels[i]);
    EXPECT_EQ(p.get(i), defaults[i]) << i;
  }
  // Index 11 is no parameter: texts untouched, value 0.
  const std::string untouched(testhost::kTextBytes - 1, '#');
  EXPECT_EQ(p.name(11), untouched);
  EXPECT_EQ(p.label(11), untouched);
  EXPECT_EQ(p.display(11), untouched);
  EXPECT_EQ(p.get(11), 0.0f);
  EXPECT_EQ(p.get(-1), 0.0f);
}

TEST(PluginParameters, DisplayTextsAtTheDefaults) {
  Plugin p;
  EXPECT_EQ(p.display(0), "0.000000");
  EXPECT_EQ(p.display(1), "50.00000");
  EXPECT_EQ(p.display(2), "500.0 ms");
  EXPECT_EQ(p.display(3), "20000.00");  // 22050 Hz limited to 20 kHz
  EXPECT_EQ(p.display(4), "0.000000");
  EXPECT_EQ(p.display(5), "8192.500");
  EXPECT_EQ(p.display(6), "0.000000");
  EXPECT_EQ(p.display(7), "1.000 s");
  EXPECT_EQ(p.display(8), "Off");
  EXPECT_EQ(p.display(9), "1/128");
  EXPECT_EQ(p.display(10), "Linear");
}

TEST(PluginParameters, DisplayTextsFollowTheValues) {
  Plugin p;
  p.set(3, 0.0f);
  EXPECT_EQ(p.display(3), "172.2656");  // 44100 / 256
  p.set(4, 1.0f);
  EXPECT_EQ(p.display(4), "80.00000");
  p.set(5, 0.0f);
  EXPECT_EQ(p.display(5), "1.000000");
  p.set(9, 1.0f);
  EXPECT_EQ(p.display(9), "1/2 P");
  p.set(9, 10.0f / 21.0f);
  EXPECT_EQ(p.display(9), "1/32 T");
  p.set(8, 0.5f);  // shows On, processes as off
  EXPECT_EQ(p.display(8), "On");
  p.set(10, 0.5f);
  EXPECT_EQ(p.display(10), "Analog");
}

TEST(PluginParameters, DelayTextsUseTheRecomputedDelay) {
  Plugin p;
  p.set(2, 1.0f);
  EXPECT_EQ(p.display(2), "500.0 ms");  // recomputed at the next block
  p.render(std::vector<float>(1, 0.0f));
  EXPECT_EQ(p.display(2), "1.000 s");
  p.set(7, 0.01f);  // 40 ms
  p.render(std::vector<float>(1, 0.0f));
  EXPECT_EQ(p.display(7), "40.00 ms");
  p.set(2, 0.1f);
  p.render(std::vector<float>(1, 0.0f));
  EXPECT_EQ(p.display(2), "4.000 ms");
  p.set(7, 1.0f);
  p.set(2, 0.2499f);  // 999.6 ms: eight characters
  p.render(std::vector<float>(1, 0.0f));
  EXPECT_EQ(p.display(2), "999.6 ms");
}

TEST(PluginParameters, MaxDelayNeverBelowOneMillisecond) {
  Plugin p;
  p.set(7, 0.0f);
  EXPECT_EQ(p.get(7), 0.00025f);
  p.set(7, 0.00025f);
  EXPECT_EQ(p.get(7), 0.00025f);
  p.set(7, 0.0002f);
  EXPECT_EQ(p.get(7), 0.00025f);
}

// Fault: values outside [0, 1] used to index past the division table and put
// NaN into the delay arithmetic.
TEST(PluginParameters, OutOfRangeValuesAreClampedAndNonFiniteIgnored) {
  Plugin p;
  p.set(9, 1.7f);
  EXPECT_EQ(p.get(9), 1.0f);
  EXPECT_EQ(p.display(9), "1/2 P");
  p.set(9, -3.0f);
  EXPECT_EQ(p.get(9), 0.0f);
  p.set(0, 2.0f);
  EXPECT_EQ(p.get(0), 1.0f);
  p.set(2, 0.25f);
  p.set(2, std::numeric_limits<float>::quiet_NaN());
  p.set(2, std::numeric_limits<float>::infinity());
  EXPECT_EQ(p.get(2), 0.25f);
  p.set(9, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(p.get(9), 0.0f);
  const std::vector<float> out = p.render(std::vector<float>(2048, 0.25f));
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(p.display(2), "250.0 ms");
}

TEST(PluginPrograms, FreshProgramsAndEditingInPlace) {
  Plugin p;
  EXPECT_EQ(p.programName(), "Brassvelour");
  EXPECT_EQ(p.dispatch(effGetProgram), 0);
  p.set(0, 0.75f);
  p.dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(p.dispatch(effGetProgram), 1);
  EXPECT_EQ(p.programName(), "Brassvelour");
  EXPECT_EQ(p.get(0), 0.0f);  // program 1 still has the default
  p.dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(p.get(0), 0.75f);  // the edit went into program 0
}

TEST(PluginPrograms, ApplyingAProgramRestoresEveryDerivedValue) {
  Plugin p;
  p.dispatch(effSetProgram, 0, 1);
  p.set(3, 0.0f);
  p.set(2, 0.6f);
  p.set(8, 1.0f);
  p.set(9, 5.0f / 21.0f);
  p.render(std::vector<float>(1, 0.0f));  // synchronised: Delay becomes 0.5
  EXPECT_EQ(p.get(2), 0.5f);
  p.dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(p.display(3), "20000.00");
  EXPECT_EQ(p.display(8), "Off");
  p.dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(p.get(2), 0.5f);  // the recomputed value was written back
  EXPECT_EQ(p.display(3), "172.2656");
  EXPECT_EQ(p.display(8), "On");
}

// Fault: a name of more than 23 characters overflowed the program record, and
// program numbers outside 0 and 1 indexed past the two programs.
TEST(PluginPrograms, LongNamesAreCutAndUnknownProgramsIgnored) {
  Plugin p;
  char longName[] = "A very long program name that does not fit";
  p.dispatch(effSetProgramName, 0, 0, longName);
  EXPECT_EQ(p.programName(), std::string(longName, 23));
  p.dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(p.programName(), "Brassvelour");  // the neighbour is intact
  p.dispatch(effSetProgram, 0, 2);
  p.dispatch(effSetProgram, 0, -1);
  EXPECT_EQ(p.dispatch(effGetProgram), 1);
}

// A caller may ask for any kernel by its number; only the request's index
// with a kernel that runs here is answered with 1.
TEST(PluginIdentity, KernelRequestsNameAKernelThatRuns) {
  Plugin p;
  EXPECT_EQ(p.dispatch(effVendorSpecific, vorn::kKernelRequest,
                       static_cast<VstIntPtr>(vorn::Kernel::kScalar)),
            1);
  EXPECT_EQ(p.dispatch(effVendorSpecific, vorn::kKernelRequest, 99), 0);
  EXPECT_EQ(p.dispatch(effVendorSpecific, vorn::kKernelRequest, -1), 0);
  EXPECT_EQ(p.dispatch(effVendorSpecific, vorn::kKernelRequest + 1, 0), 0);
}

}  // namespace
