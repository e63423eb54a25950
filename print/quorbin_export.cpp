// The one export of libquorbin.so and the library's load/unload hooks.
#include "engine.h"

#include <QString>

#define QUORBIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QString Decode(const char* s) { return s ? QString::fromUtf8(s) : QString(); }
}  // namespace

QUORBIN_EXPORT bool SetInit(void* window, const char* templ, const char* master, const char* detail,
                            void (*onSave)(const char* utf8), const char* mode, const char* help) {
  (void)window;  // accepted and not used
  return RunSetInit(Decode(templ), Decode(master), Decode(detail), onSave, mode, Decode(help));
}

// Unloading the library frees the engine object and its grids.
__attribute__((destructor)) static void QuorbinDetach() { ReleaseEngine(); }
