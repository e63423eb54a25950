// A libquorbin.so without SetInit.
extern "C" __attribute__((visibility("default"))) int QuorbinVersion() { return 0; }
