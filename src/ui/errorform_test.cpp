#include "ui/errorform.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "ui/reportline.h"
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

  // A line wider than the dialog widens it, up to the screen's width; past that the lines wrap,
  // at a blank or, in a name without one, at any character, and the dialog grows downwards.
  // Either way every line shows whole, inside the dialog, above the button, which stays in the
  // middle.
  void ShowsLongLinesWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wraps");
    QString path = QStringLiteral("/home/somebody");
    for (int i = 0; i < 40; ++i) path += QStringLiteral("/include_files_%1").arg(i);
    // clang-format off
    QTest::newRow("one line wider than the design")
        << "/home/somebody/include_files_0/include_files_1/include_files_2/sphere.inc" << false;
    QTest::newRow("wider than the screen") << path + "/sphere.inc" << true;
    QTest::newRow("a name of 250 characters without a blank or a slash")
        << QString(246, u'n') + ".inc" << true;
    // clang-format on
  }
  void ShowsLongLinesWhole() {
    QFETCH(QString, name);
    QFETCH(bool, wraps);
    const QString line1 = name + QStringLiteral(" does not exist.");
    RecordingRunner runner;
    TErrorForm form(runner);
    form.ReportError(line1.toStdString(), "Token can not start with this.", TButtonKind::bkCancel);
    const int screen_width = form.screen()->availableGeometry().width();
    QVERIFY(form.width() > TErrorForm::kClientWidth);
    QVERIFY(form.width() <= screen_width);
    QCOMPARE(form.Label2->Wraps(), wraps);
    QCOMPARE(form.Label3->Wraps(), false);
    QCOMPARE(form.Label2->text(), line1);
    // The text laid out in its place: no line wider than the place, all of them inside it.
    const QSizeF used = form.Label2->document()->size();
    QVERIFY2(used.width() <= form.Label2->width(), qPrintable(QString::number(used.width())));
    QVERIFY2(used.height() <= form.Label2->height(), qPrintable(QString::number(used.height())));
    if (wraps) QVERIFY(used.height() >= 2 * form.Label2->fontMetrics().height());
    for (QWidget* part : {static_cast<QWidget*>(form.Label2), static_cast<QWidget*>(form.Label3),
                          static_cast<QWidget*>(form.BitBtn1)}) {
      QVERIFY2(form.rect().contains(part->geometry()), qPrintable(part->objectName()));
    }
    QVERIFY(form.Label3->y() > form.Label2->geometry().bottom());
    QVERIFY(form.BitBtn1->y() > form.Label3->geometry().bottom());
    QVERIFY(qAbs(form.BitBtn1->geometry().center().x() - form.width() / 2) <= 2);
    // As much room under the button as in the design (button at 96, 25 high).
    QCOMPARE(form.height() - (form.BitBtn1->y() + form.BitBtn1->height()),
             TErrorForm::kClientHeight - 96 - 25);

    // The next short report has the dialog as designed again.
    form.ReportError("Node\\none.inc does not exist.", "", TButtonKind::bkCancel);
    QCOMPARE(form.size(), QSize(TErrorForm::kClientWidth, TErrorForm::kClientHeight));
    QCOMPARE(form.Label2->pos(), QPoint(16, 40));
    QCOMPARE(form.Label3->pos(), QPoint(16, 64));
    QCOMPARE(form.BitBtn1->geometry(), QRect(129, 96, 75, 25));
    QVERIFY(!form.Label2->Wraps());
  }

  // Ctrl+C copies the whole report, or, in a line, what is selected in it.
  void CopiesTheReport_data() {
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("copied");
    // clang-format off
    QTest::newRow("nothing selected")
        << false
        << "Something is wrong or not the way it's supposed to be.\n"
           "Error against context free grammar, position 3 of line 1\n';' expected\n";
    QTest::newRow("the second line selected") << true << "';' expected";
    // clang-format on
  }
  void CopiesTheReport() {
    QFETCH(bool, select);
    QFETCH(QString, copied);
    RecordingRunner runner;
    TErrorForm form(runner);
    form.ReportError("Error against context free grammar, position 3 of line 1", "';' expected",
                     TButtonKind::bkAbort);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QGuiApplication::clipboard()->clear();
    QWidget* target = form.BitBtn1;
    if (select) {
      form.Label3->setFocus();
      form.Label3->selectAll();
      target = form.Label3;
    } else {
      form.BitBtn1->setFocus();
    }
    QTest::keySequence(target, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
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
