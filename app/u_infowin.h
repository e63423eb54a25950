#pragma once
// The two info windows of the side bar: customer service and the phone
// version. Fixed forms with a caption bar whose close button closes them.
#include <QDialog>

class TInfoWindow : public QDialog {
  Q_OBJECT
 public:
  TInfoWindow(const QString& name, const QString& caption, QWidget* parent);

 protected:
  void addHeading(const QString& text);
  void addLine(const QString& text);
  void addQrCode(const QString& text, const QString& note);
  void finish();
};

class TF_okefu : public TInfoWindow {
  Q_OBJECT
 public:
  explicit TF_okefu(QWidget* parent = nullptr);
};

class TF_oshouji : public TInfoWindow {
  Q_OBJECT
 public:
  explicit TF_oshouji(QWidget* parent = nullptr);
};
