#include "ui/spinedit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QtTest>

namespace quorbel {

class SpinEditTest : public QObject {
  Q_OBJECT

 private:
  static QString Text(TSpinEdit& spin) { return spin.findChild<QLineEdit*>()->text(); }
  static void Type(TSpinEdit& spin, const QString& text) {
    spin.findChild<QLineEdit*>()->clear();
    QTest::keyClicks(&spin, text);
  }
  static void LeaveFocus(TSpinEdit& spin) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&spin, &out);
  }

 private slots:
  // What the box holds after typing, and the value it reads, range 10 to 999 as for the
  // rotation speed.
  void ReadsTypedWholeNumbersElseMinimum_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // clang-format off
    QTest::newRow("whole number") << "150" << "150" << 150;
    QTest::newRow("emptied") << "" << "" << 10;
    QTest::newRow("sign alone") << "-" << "-" << 10;
    QTest::newRow("decimal separator") << "1.5" << "1.5" << 10;
    QTest::newRow("plus sign") << "+20" << "+20" << 20;
    QTest::newRow("letters are refused") << "1a2b" << "12" << 12;
    QTest::newRow("blanks are refused") << "3 0" << "30" << 30;
    QTest::newRow("beyond the range until the focus leaves") << "5000" << "5000" << 5000;
    // clang-format on
  }
  void ReadsTypedWholeNumbersElseMinimum() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, value);
    TSpinEdit spin(10, 999, 10, 100);
    Type(spin, typed);
    QCOMPARE(Text(spin), text);
    QCOMPARE(spin.Value(), value);
  }

  // Precision: 0 to 10. Leaving the box brings a value into the range; a text that is no whole
  // number stays as it is and reads as the minimum.
  void ClampsWhenTheFocusLeaves_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // clang-format off
    QTest::newRow("above the range") << "25" << "10" << 10;
    QTest::newRow("below the range") << "-3" << "0" << 0;
    QTest::newRow("in the range") << "7" << "7" << 7;
    QTest::newRow("empty") << "" << "" << 0;
    QTest::newRow("no whole number") << "2.5" << "2.5" << 0;
    // clang-format on
  }
  void ClampsWhenTheFocusLeaves() {
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, value);
    TSpinEdit spin(0, 10, 1, 2);
    Type(spin, typed);
    LeaveFocus(spin);
    QCOMPARE(Text(spin), text);
    QCOMPARE(spin.Value(), value);
  }

  void StepsByItsIncrementWithinTheRange_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    // clang-format off
    QTest::newRow("up") << 100 << int(Qt::Key_Up) << 110;
    QTest::newRow("down") << 100 << int(Qt::Key_Down) << 90;
    QTest::newRow("up stops at the maximum") << 995 << int(Qt::Key_Up) << 999;
    QTest::newRow("down stops at the minimum") << 15 << int(Qt::Key_Down) << 10;
    // clang-format on
  }
  void StepsByItsIncrementWithinTheRange() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, value);
    TSpinEdit spin(10, 999, 10, 100);
    spin.findChild<QLineEdit*>()->setText(QString::number(start));
    QTest::keyClick(&spin, static_cast<Qt::Key>(key));
    QCOMPARE(spin.Value(), value);
  }

  void StepsFromTheMinimumWhenTheTextIsNoNumber() {
    TSpinEdit spin(10, 999, 10, 100);
    Type(spin, "");
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(Text(spin), QStringLiteral("20"));
  }
};

}  // namespace quorbel

QTEST_MAIN(quorbel::SpinEditTest)
#include "spinedit_test.moc"
