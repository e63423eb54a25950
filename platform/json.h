#pragma once
// Every JSON document of the program keeps its members in insertion order:
// rows are filled by position and printed data has a fixed order.
#include <nlohmann/json.hpp>
#include <QString>
#include <string>

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString toQ(const std::string& s) { return QString::fromStdString(s); }

// Compact dump with raw UTF-8; invalid UTF-8 is replaced rather than thrown.
inline std::string dumpJson(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
inline QString dumpJsonQ(const Json& j) { return toQ(dumpJson(j)); }

// Parses without throwing; a parse error gives a discarded value.
inline Json parseJsonLenient(const std::string& text) {
  return Json::parse(text, nullptr, false);
}
