/*
 * Checks the info command three ways: its text listing, its JSON form and the exact calls it makes
 * on the probe plug-in, read back from the probe's log.
 */
#include <gtest/gtest.h>

#include "vsthost_runner.h"

namespace {

TEST(VsthostInfo, ShowsIdentityFlagsParametersProgramsAndCapabilities) {
  const RunResult run = runVsthost({"info", PROBE_PLUGIN});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Each line is a substring; the flags word 0x00000011 is the two named flags together, and
  // Gain's 0.5 shows as 1.000 x.
  for (const char* expected :
       {"Effect name:    Probe\n", "Vendor:         Brassvelour Tests\n",
        "Product:        vsthost probe\n", "Vendor version: 7\n",
        "Unique id:      Prbe (0x50726265)\n", "Category:       Effect (1)\n",
        "Flags:          HasEditor CanReplacing (0x00000011)\n", "Inputs:         2\n",
        "Outputs:        2\n", "Initial delay:  0 samples\n", "   0  Gain = 1.000 x  [0.500000]\n",
        "   1  Offset = 0.000 \xc2\xb0  [0.000000]\n", "   0  Unity\n", "   1  Silent\n",
        "  receiveVstEvents: yes\n", "  receiveVstTimeInfo: yes\n", "  offline: no\n"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << "missing: " << expected << run.out;
  }
}

TEST(VsthostInfo, JsonCarriesTheSameFacts) {
  // Setting Gain to 0.25 shows in "value"; its display text, twice the value, is 0.500.
  const RunResult run = runVsthost({"info", "--json", PROBE_PLUGIN, "--param", "Gain=0.25"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* expected :
       {"{\"path\":", "\"effectName\":\"Probe\"", "\"uniqueId\":\"Prbe\"",
        "\"flags\":[\"HasEditor\",\"CanReplacing\"]", "\"numInputs\":2",
        "{\"index\":0,\"name\":\"Gain\",\"label\":\"x\",\"display\":\"0.500\",\"value\":0.25}",
        "{\"index\":1,\"name\":\"Offset\",\"label\":\"\\u00b0\",",
        "\"programs\":[\"Unity\",\"Silent\"]", "\"receiveVstMidiEvent\":\"yes\""}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << "missing: " << expected << run.out;
  }
  EXPECT_TRUE(parsesAsJson(run.out)) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  // The JSON ends with its closing brace and one newline.
  EXPECT_EQ(run.out.rfind("}\n"), run.out.size() - 2);
}

TEST(VsthostInfo, OpensAndClosesInTheStandardOrder) {
  ScratchFolder folder;
  const std::string log = folder.file("calls.log");
  const RunResult run = runVsthost({"info", PROBE_PLUGIN, "--rate", "96000", "--block", "128"},
                                   {{"VSTHOST_PROBE_LOG", log}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Info opens, applies --rate and --block, and closes, with no mains or process calls in between.
  EXPECT_EQ(readTextFile(log),
            "entry version 2400 sendVstTimeInfo 1\nopen\nsampleRate 96000\nblockSize 128\nclose\n");
}

}  // namespace
