// Opens and closes a plug-in's editor many times in one process, in the
// window and with the host vsthost.exe gui uses, idling it at about 60 Hz
// while open, and prints what could leak after each phase:
//
//   vsthost_windows_editor_cycles PLUGIN WARMUP CYCLES PAUSE_FILE
//
// After the warm-up cycles and again after the others it prints one line
// "counts PHASE open_windows=N windows=N gdi=N gdi_handles=N committed_kb=N"
// (the windows while the editor was last open, then all with it closed), then waits (pumping
// messages) until PAUSE_FILE.PHASE exists, so a test can count the X server's windows at that
// moment. Wine answers 0 to GetGuiResources, so the windows of the process are counted, and the GDI
// objects through the handles GetObjectType still knows.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/host/gui_window.h"
#include "tools/host/host_error.h"
#include "tools/host/host_session.h"

namespace {

constexpr auto kIdleInterval = std::chrono::microseconds(16667);
constexpr auto kOpenTime = std::chrono::milliseconds(150);
constexpr auto kClosedTime = std::chrono::milliseconds(20);
constexpr std::uintptr_t kGdiHandleSlots = 0x10000;

struct WindowCount {
  DWORD process = 0;
  int windows = 0;
};

BOOL CALLBACK countChild(HWND, LPARAM counter) {
  ++reinterpret_cast<WindowCount*>(counter)->windows;
  return TRUE;
}

BOOL CALLBACK countTopLevel(HWND window, LPARAM counter) {
  auto* count = reinterpret_cast<WindowCount*>(counter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != count->process) return TRUE;
  ++count->windows;
  EnumChildWindows(window, countChild, counter);
  return TRUE;
}

// Top-level windows of this process and all their descendants.
int processWindows() {
  WindowCount count{GetCurrentProcessId(), 0};
  EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&count));
  return count.windows;
}

// Wine keeps GDI objects in a table whose slot number alone is accepted as a
// handle; a slot GetObjectType knows is a live object. Windows itself
// rejects such handles, and the count is then 0.
int liveGdiHandles() {
  int live = 0;
  for (std::uintptr_t slot = 1; slot < kGdiHandleSlots; ++slot)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0) ++live;
  return live;
}

// The memory committed to the process (Wine leaves PrivateUsage at 0).
std::size_t committedKilobytes() {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  return memory.PagefileUsage / 1024;
}

// Handles the window's messages, idling the editor while it is open.
void runFor(GuiWindow& window, const Plugin& plugin, bool editorOpen,
            std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  auto nextIdle = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    window.handleEvents(std::chrono::milliseconds(5));
    if (editorOpen && std::chrono::steady_clock::now() >= nextIdle) {
      plugin.dispatch(effEditIdle);
      nextIdle += kIdleInterval;
    }
  }
}

// Opens and closes the editor `times` times; the process's windows while it
// was last open.
int cycle(GuiWindow& window, const Plugin& plugin, int times) {
  int openWindows = 0;
  for (int i = 0; i < times; ++i) {
    if (plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.id())) == 0 &&
        !window.hasChildWindow())
      throw HostError("the editor did not open");
    runFor(window, plugin, true, kOpenTime);
    openWindows = processWindows();
    plugin.dispatch(effEditClose);
    runFor(window, plugin, false, kClosedTime);
  }
  return openWindows;
}

void report(GuiWindow& window, const Plugin& plugin, const char* phase, int openWindows,
            const std::string& pauseFile) {
  runFor(window, plugin, false, std::chrono::milliseconds(200));
  std::printf("counts %s open_windows=%d windows=%d gdi=%lu gdi_handles=%d committed_kb=%zu\n",
              phase, openWindows, processWindows(),
              GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), liveGdiHandles(),
              committedKilobytes());
  std::fflush(stdout);
  const std::string released = pauseFile + "." + phase;
  while (GetFileAttributesA(released.c_str()) == INVALID_FILE_ATTRIBUTES)
    runFor(window, plugin, false, std::chrono::milliseconds(50));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PLUGIN WARMUP CYCLES PAUSE_FILE\n", argv[0]);
    return 2;
  }
  try {
    PluginSetup setup;
    setup.plugin = argv[1];
    HostMode mode;
    mode.processLevel = kVstProcessLevelRealtime;
    HostSession session(setup, mode);
    const Plugin& plugin = session.plugin();
    session.prepare();
    Activation activation(plugin);
    GuiWindow window("Editor cycles", 500, 375);
    report(window, plugin, "warm", cycle(window, plugin, std::atoi(argv[2])), argv[4]);
    report(window, plugin, "after", cycle(window, plugin, std::atoi(argv[3])), argv[4]);
  } catch (const HostError& error) {
    std::fprintf(stderr, "vsthost_windows_editor_cycles: %s\n", error.what());
    return 1;
  }
  return 0;
}
