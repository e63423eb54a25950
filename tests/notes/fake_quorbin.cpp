// A stand-in libquorbin.so for the tests: SetInit appends its arguments as
// one JSON line to $FAKE_QUORBIN_LOG and, when a save callback is given,
// calls it once per text of $FAKE_QUORBIN_SAVES (texts split by '\x1e').
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

extern "C" __attribute__((visibility("default"))) bool SetInit(void* window, const char* templ, const char* master,
                                                               const char* detail, void (*onSave)(const char*),
                                                               const char* mode, const char* help) {
  nlohmann::ordered_json j;
  auto text = [](const char* s) { return s ? nlohmann::ordered_json(s) : nlohmann::ordered_json(nullptr); };
  j["templ"] = text(templ);
  j["master"] = text(master);
  j["detail"] = text(detail);
  j["callback"] = onSave != nullptr;
  j["mode"] = text(mode);
  j["help"] = text(help);
  if (const char* log = std::getenv("FAKE_QUORBIN_LOG")) {
    std::ofstream out(log, std::ios::app);
    out << j.dump() << "\n";
  }
  if (const char* saves = std::getenv("FAKE_QUORBIN_SAVES"); saves && onSave) {
    std::stringstream ss(saves);
    std::string one;
    while (std::getline(ss, one, '\x1e')) onSave(one.c_str());
  }
  return true;
}
