// A shared object without a plug-in entry point.
extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 42; }
