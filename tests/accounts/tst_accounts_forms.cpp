#include <QtTest>
class TestAccountsForms : public QObject { Q_OBJECT };
QTEST_MAIN(TestAccountsForms)
#include "tst_accounts_forms.moc"
