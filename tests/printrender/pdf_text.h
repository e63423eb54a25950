#pragma once
// The text of a PDF as pdftotext reads it, folded back to the ideographs
// that were printed: the CJK fonts share glyphs between ideographs and
// radical forms, so the text layer names some characters by their radical
// (⻚ for 页, ⼾ for 户).
#include <QProcess>
#include <QString>

inline QString FoldRadicals(const QString& in) {
  QString s = in.normalized(QString::NormalizationForm_KC);  // the Kangxi radicals
  static const char16_t* const pairs[] = {
      u"⻚页", u"⻆角", u"戶户", u"⻓长", u"⻔门", u"⻅见", u"⻢马", u"⻘青", u"⻝食", u"⻛风", u"⻉贝",
      u"⻋车", u"⻜飞", u"⻦鸟", u"⻩黄", u"⻬齐", u"⻮齿", u"⻰龙", u"⻥鱼", u"⻙韦", u"⻓长", u"⻣骨",
      u"⻤鬼", u"⻨麦", u"⻩黄", u"⻛风", u"⻁虎", u"⺠民", u"⺟母", u"⺩王", u"⻊足", u"⺮竹", u"⻄西"};
  for (const char16_t* p : pairs) s.replace(QChar(p[0]), QChar(p[1]));
  return s;
}

// Empty when pdftotext cannot run.
inline QString PdfText(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return FoldRadicals(QString::fromUtf8(p.readAllStandardOutput()));
}
