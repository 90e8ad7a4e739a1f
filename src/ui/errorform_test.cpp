#include "ui/errorform.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ui/test_support.h"

Q_DECLARE_METATYPE(quorbel::TButtonKind)

namespace quorbel {

class ErrorFormTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsEachReportWithItsButton_data() {
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<TButtonKind>("kind");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("scanner")
        << "Scanning error, position   5 of line    2" << "Token can not start with this."
        << TButtonKind::bkAbort
        << "ErrorForm: Scanning error, position   5 of line    2 | Token can not start with "
           "this. | Abort";
    QTest::newRow("include, empty second line")
        << "Node\\sphere.inc does not exist." << "" << TButtonKind::bkCancel
        << "ErrorForm: Node\\sphere.inc does not exist. |  | Cancel";
    // clang-format on
  }
  void ShowsEachReportWithItsButton() {
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    QFETCH(TButtonKind, kind);
    QFETCH(QString, shown);
    RecordingRunner runner;
    TErrorForm form(runner);
    form.ReportError(line1.toStdString(), line2.toStdString(), kind);
    QCOMPARE(runner.shown, QStringList{shown});
    QCOMPARE(form.Label1->text(),
             QStringLiteral("Something is wrong or not the way it's supposed to be."));
    QVERIFY(!form.BitBtn1->icon().isNull());
  }

  // Each report sets all three parts: nothing of the one before stays.
  void ACancelReportThenAnAbortReport() {
    RecordingRunner runner;
    TErrorForm form(runner);
    form.ReportError("Bckgrnd\\none.inc does not exist.", "", TButtonKind::bkCancel);
    form.ReportError("Error against context free grammar, position 3 of line 1", "';' expected",
                     TButtonKind::bkAbort);
    QCOMPARE(runner.shown,
             (QStringList{"ErrorForm: Bckgrnd\\none.inc does not exist. |  | Cancel",
                          "ErrorForm: Error against context free grammar, position 3 of line 1 "
                          "| ';' expected | Abort"}));
  }

  // With the real modal loop: the report returns when the button is pressed or the dialog is
  // closed by its frame.
  void ReturnsOnTheButtonAndOnClosing_data() {
    QTest::addColumn<bool>("by_frame");
    // clang-format off
    QTest::newRow("button") << false;
    QTest::newRow("frame") << true;
    // clang-format on
  }
  void ReturnsOnTheButtonAndOnClosing() {
    QFETCH(bool, by_frame);
    DialogRunner runner;
    TErrorForm form(runner);
    QTimer::singleShot(0, &form, [&form, by_frame] {
      if (by_frame) {
        form.close();
      } else {
        form.BitBtn1->click();
      }
    });
    form.ReportError("Function SCALE is not correct.", "", TButtonKind::bkCancel);
    QVERIFY(!form.isVisible());
  }
};

}  // namespace quorbel

QTEST_MAIN(quorbel::ErrorFormTest)
#include "errorform_test.moc"
