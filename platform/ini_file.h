#pragma once
// A plain ini file with the program's own semantics (not QSettings, which
// quotes values, turns commas into lists and delays writes):
// - sections and keys are kept as written, in file order;
// - booleans are written "1"/"0"; a value whose first character is "1" reads true;
// - a value that is not an integer where one is expected reads the default;
// - every write reaches the file at once.
#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
 public:
  explicit IniFile(const QString& fileName);

  const QString& fileName() const { return file_; }

  QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
  int readInteger(const QString& section, const QString& key, int def = 0) const;
  bool readBool(const QString& section, const QString& key, bool def = false) const;
  bool valueExists(const QString& section, const QString& key) const;
  bool sectionExists(const QString& section) const;
  QStringList sections() const;
  QStringList keys(const QString& section) const;

  // Each returns false when the file could not be written.
  bool writeString(const QString& section, const QString& key, const QString& value);
  bool writeInteger(const QString& section, const QString& key, int value);
  bool writeBool(const QString& section, const QString& key, bool value);
  bool deleteKey(const QString& section, const QString& key);
  bool eraseSection(const QString& section);
  // Replaces a whole section with the given key=value pairs in order.
  bool replaceSection(const QString& section, const std::vector<std::pair<QString, QString>>& pairs);

  // Re-reads the file (another process may have changed it).
  void reload();

  // True when a section name can be written without breaking the file.
  static bool isSafeSectionName(const QString& section);

 private:
  struct Entry {
    QString key, value;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
  };
  std::vector<Section> data_;
  QString file_;

  const Section* find(const QString& section) const;
  Section& findOrAdd(const QString& section);
  bool save() const;
};
