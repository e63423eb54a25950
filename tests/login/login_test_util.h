#pragma once
// Small helpers of the login tests: controls by name, typing, plain HTTP
// to the service's page.
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "child.h"

// Types into the named line edit (QTest types Latin letters only, so other
// text is inserted at once).
inline void typeInto(QWidget* form, const char* name, const QString& text) {
  auto* e = Child<QLineEdit>(form, name);
  e->clear();
  bool ascii = true;
  for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii) QTest::keyClicks(e, text);
  else e->insert(text);
}

// GET url, or POST postBody as a form when given; the body and the status.
inline QByteArray httpRequest(const QString& url, const QByteArray* postBody, int* status) {
  QNetworkAccessManager nam;
  QNetworkRequest req{QUrl(url)};
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  QNetworkReply* r = postBody ? nam.post(req, *postBody) : nam.get(req);
  QSignalSpy spy(r, &QNetworkReply::finished);
  if (!r->isFinished()) spy.wait(10000);
  *status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray b = r->readAll();
  r->deleteLater();
  return b;
}
