#include "clap_adapter.h"
#include "host_error.h"

// CLAP plug-ins on Windows need the adapter's timers and editor on Win32
// first; until then vsthost.exe says so rather than half-running one.
AEffect* openClapEffect(void*, const std::string& path, audioMasterCallback) {
  throw HostError(path + " is a CLAP plug-in: vsthost.exe runs VST 2.4 plug-ins only so far");
}
