// Old Linux hosts look the entry point up as `main`. This lives apart from the
// host library so that test programs linking that library keep their own main.
#include "audio_effect.h"

extern "C" __attribute__((visibility("default"))) AEffect* vstMainAlias(
    audioMasterCallback audioMaster) __asm__("main");

AEffect* vstMainAlias(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
