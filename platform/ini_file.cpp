/*
 * Holds an ini file in memory as sections with key and value entries, both in file order. reload()
 * fills that list, the readers look only there, and the writers change it and then have save()
 * write the whole file anew. A change made to the file by others after loading is thus overwritten
 * by the next write. Comment lines and lines before the first section are not kept, so a save
 * drops them. Changes in memory stay even when save() returns false.
 */
#include "ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

namespace {
// Ini names compare without regard to ASCII case, as the platform's did.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
}  // namespace

IniFile::IniFile(const QString& fileName) : file_(fileName) { reload(); }

void IniFile::reload() {
  data_.clear();
  QFile f(file_);
  // A missing or unreadable file counts as empty; the caller is not told.
  if (!f.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = f.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const QString text = QString::fromUtf8(bytes);
  // Points into data_, whose elements may move when a section is added; it is set again right
  // after each push_back.
  Section* cur = nullptr;
  for (QString line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) continue;
    if (t.startsWith('[') && t.endsWith(']')) {
      const QString name = t.mid(1, t.size() - 2).trimmed();
      Section* existing = nullptr;
      // A header that appears again adds to the earlier section, so names stay unique in data_.
      for (auto& s : data_)
        if (sameName(s.name, name)) existing = &s;
      if (!existing) {
        data_.push_back({name, {}});
        existing = &data_.back();
      }
      cur = existing;
      continue;
    }
    if (!cur) continue;
    // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c".
    const int eq = line.indexOf('=');
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    // A repeated key keeps its first place but takes the last value.
    bool replaced = false;
    for (auto& e : cur->entries)
      if (sameName(e.key, key)) {
        e.value = value;
        replaced = true;
      }
    if (!replaced) cur->entries.push_back({key, value});
  }
}

// The returned pointer holds only until sections are added or removed.
const IniFile::Section* IniFile::find(const QString& section) const {
  for (const auto& s : data_)
    if (sameName(s.name, section)) return &s;
  return nullptr;
}

IniFile::Section& IniFile::findOrAdd(const QString& section) {
  for (auto& s : data_)
    if (sameName(s.name, section)) return s;
  data_.push_back({section, {}});
  return data_.back();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
  // A key that is there with an empty value gives the empty text, not def.
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (sameName(e.key, key)) return e.value;
  return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
  const QString v = readString(section, key, QString());
  if (v.isEmpty()) return def;
  bool ok = false;
  int n = v.toInt(&ok, 10);
  // Both "0x1F" and "$1F" give 31; "12abc" gives def.
  if (!ok && (v.startsWith("0x", Qt::CaseInsensitive) || v.startsWith('$'))) {
    n = v.mid(v.startsWith('$') ? 1 : 2).toInt(&ok, 16);
  }
  return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
  const QString v = readString(section, key, QString());
  if (v.isEmpty()) return def;
  // Only the first character counts: "10" is true, "true" is false.
  return v.at(0) == QLatin1Char('1');
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (sameName(e.key, key)) return true;
  return false;
}

bool IniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

QStringList IniFile::sections() const {
  QStringList out;
  for (const auto& s : data_) out << s.name;
  return out;
}

QStringList IniFile::keys(const QString& section) const {
  QStringList out;
  if (const Section* s = find(section))
    for (const auto& e : s->entries) out << e.key;
  return out;
}

bool IniFile::isSafeSectionName(const QString& section) {
  if (section.trimmed().isEmpty()) return false;
  for (QChar c : section)
    if (c == '[' || c == ']' || c == '\n' || c == '\r' || c == '=') return false;
  // reload() trims names, so one with outer blanks would not be found again under the same name.
  return section.trimmed() == section;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  // A "=" or line break in the key would make reload() split the line elsewhere.
  if (!isSafeSectionName(section) || key.trimmed().isEmpty() || key.contains('=') || key.contains('\n')) return false;
  QString v = value;
  v.replace('\r', ' ').replace('\n', ' ');  // one line per value
  Section& s = findOrAdd(section);
  bool found = false;
  for (auto& e : s.entries)
    if (sameName(e.key, key)) {
      e.value = v;
      found = true;
    }
  if (!found) s.entries.push_back({key, v});
  return save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
  return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
  return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
  for (auto& s : data_) {
    if (!sameName(s.name, section)) continue;
    std::erase_if(s.entries, [&](const Entry& e) { return sameName(e.key, key); });
  }
  // The file is written even when no entry matched.
  return save();
}

bool IniFile::eraseSection(const QString& section) {
  std::erase_if(data_, [&](const Section& s) { return sameName(s.name, section); });
  return save();
}

// Swaps the section's whole content with a single save. Pairs with an unusable key are skipped
// without affecting the result, and an empty list leaves a bare section header.
bool IniFile::replaceSection(const QString& section, const std::vector<std::pair<QString, QString>>& pairs) {
  if (!isSafeSectionName(section)) return false;
  Section& s = findOrAdd(section);
  s.entries.clear();
  for (const auto& [k, v] : pairs) {
    if (k.trimmed().isEmpty() || k.contains('=') || k.contains('\n')) continue;
    QString val = v;
    val.replace('\r', ' ').replace('\n', ' ');
    s.entries.push_back({k, val});
  }
  return save();
}

bool IniFile::save() const {
  const QFileInfo fi(file_);
  if (!fi.absoluteDir().exists() && !QDir().mkpath(fi.absolutePath())) return false;
  // Written whole through a temporary file so a crash never leaves half a file.
  QSaveFile f(file_);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray out;
  bool first = true;
  for (const auto& s : data_) {
    if (!first) out += "\n";
    first = false;
    out += "[" + s.name.toUtf8() + "]\n";
    for (const auto& e : s.entries) out += e.key.toUtf8() + "=" + e.value.toUtf8() + "\n";
  }
  // After a short write the temporary file is discarded; the old file stays in place until
  // commit() replaces it.
  if (f.write(out) != out.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}
