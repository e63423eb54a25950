#pragma once
// Every JSON document of the program keeps its members in insertion order:
// rows are filled by position and printed data has a fixed order.
//
// All JSON text, received or stored, is read through the parsers below.
// They refuse text nested deeper than kMaxJsonDepth: copying, dumping and
// comparing a document recurse once per level, so a few thousand levels
// planted in a reply, a parameter or a stored layout would overflow the
// stack of whoever reads it.
#include <nlohmann/json.hpp>
#include <QString>
#include <string>
#include <string_view>

using Json = nlohmann::ordered_json;

// Far above any document the system writes (a template is about 6 deep).
inline constexpr int kMaxJsonDepth = 256;

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString toQ(const std::string& s) { return QString::fromStdString(s); }

// Compact dump with raw UTF-8; invalid UTF-8 is replaced rather than thrown.
inline std::string dumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
inline QString dumpJsonQ(const Json& j) { return toQ(dumpJson(j)); }

// True when no array or object of the text is nested deeper than limit.
// Brackets inside strings do not count; the text need not be valid JSON.
inline bool jsonDepthWithin(std::string_view text, int limit = kMaxJsonDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// Parses without throwing; a parse error or too deep a text gives a
// discarded value.
inline Json parseJsonLenient(const std::string& text) {
  if (!jsonDepthWithin(text)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

// Parses and throws Json::parse_error on a parse error or too deep a text.
inline Json parseJson(const std::string& text) {
  if (!jsonDepthWithin(text))
    throw Json::parse_error::create(101, 0, "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                                    nullptr);
  return Json::parse(text);
}
