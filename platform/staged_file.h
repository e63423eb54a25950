#pragma once
// A file written beside its target under a temporary name and moved into
// place only when complete: an existing file is never replaced, and a
// failed write leaves nothing behind. The finished file gets the mode the
// user's other new files get (0666 less the umask), not the private mode
// of temporary files.
#include <QString>

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile() { discard(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file; false with *error when target exists or
  // its folder is missing or not writable.
  bool create(const QString& target, QString* error);
  QString tempPath() const { return temp_; }
  QString target() const { return target_; }
  // Moves the written temporary file to the target.
  bool commit(QString* error);
  void discard();

 private:
  QString target_, temp_;
};

// The mode new files get under the process's umask.
int UsualFileMode();
