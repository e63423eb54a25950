#pragma once
// The picture loader: one worker thread per picture downloads it and hands
// it to a label on the main thread. A label destroyed before the download
// ends is never touched; the download has a time-out and a size cap.
#include <QPointer>
#include <QString>
#include <QThread>

class QLabel;

class TImageLoaderThread : public QThread {
  Q_OBJECT
 public:
  TImageLoaderThread(const QString& url, QLabel* image);

  // Defaults 15000 ms for the whole transfer and 10 MiB; tests shorten them.
  static void SetLimits(int timeoutMs, qint64 maxBytes);

 protected:
  void run() override;

 private:
  QString url_;
  QPointer<QLabel> image_;
};

// Starts a loader for url (nothing when url is blank after trimming) and
// returns whether one was started. The loader frees itself. More than 10
// bytes that make a picture replace the label's pixmap; an empty, short or
// broken body, an HTTP error, a time-out or too large a body leave it as it
// was, silently.
bool LoadImageAsync(const QString& url, QLabel* image);

// Loaders started and not yet finished on the main thread (tests wait on it).
int PendingImageLoads();
