// The dialog seam: message boxes carry the program's title, file dialogs
// start in the user's documents folder and remember the last folder of
// each dialog.
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app_paths.h"
#include "dialogs.h"

class TestDialogs : public QObject {
  Q_OBJECT
  QTemporaryDir config, home;
  QList<MsgRecord> shown;
  QString answer;
  DialogSink sink;

 private Q_SLOTS:
  void initTestCase() {
    qputenv("VANTREL_CONFIG_DIR", config.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", QByteArray());
    QStandardPaths::setTestModeEnabled(false);
    sink.onMessage = [this](const MsgRecord& m) {
      shown << m;
      return true;
    };
    sink.onFile = [this](const QString&, bool) { return answer; };
    SetDialogSink(&sink);
  }
  void cleanupTestCase() { SetDialogSink(nullptr); }

  void messagesCarryTheProgramsTitle() {
    shown.clear();
    ShowMessage(nullptr, QStringLiteral("保存成功"));
    AskYesNo(nullptr, QStringLiteral("是否确认删除所选用户？"));
    ShowMessage(nullptr, QStringLiteral("x"), QStringLiteral("确认删除"));
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].title, QString("Corbelline"));
    QCOMPARE(shown[1].title, QString("Corbelline"));
    QCOMPARE(shown[2].title, QString("确认删除"));  // a title of its own stays
  }

  void fileDialogsStartInDocumentsAndRemember() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(docs));
    const QString caption = QStringLiteral("表格另存为");
    // Never the program's folder (on Linux the build or install folder).
    QCOMPARE(FileDialogStartFolder(caption), docs);
    QVERIFY(FileDialogStartFolder(caption) != AppProgramDir());
    // A chosen file's folder is where the same dialog opens next time;
    // another dialog keeps its own.
    QTemporaryDir chosen;
    answer = chosen.filePath(QStringLiteral("出库单.xlsx"));
    QCOMPARE(AskSaveFileName(nullptr, caption, QStringLiteral("出库单"), QStringLiteral("*.xlsx")), answer);
    QCOMPARE(FileDialogStartFolder(caption), chosen.path());
    QCOMPARE(FileDialogStartFolder(QStringLiteral("请选择要导入的Excel文件")), docs);
    // Cancelled: the memory stays.
    answer.clear();
    QCOMPARE(AskOpenFileName(nullptr, caption, QStringLiteral("*.xlsx")), QString());
    QCOMPARE(FileDialogStartFolder(caption), chosen.path());
    // A remembered folder that is gone falls back to the documents folder.
    const QString gone = chosen.path();
    chosen.remove();
    QCOMPARE(FileDialogStartFolder(caption), docs);
    Q_UNUSED(gone);
  }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
