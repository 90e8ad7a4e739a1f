/*
 * The tests work the main window through its own controls and compare what reaches the run, the
 * disk and the recorded dialogs with tables of expected values. Each test builds its own
 * TestProgram, changes controls of its Form1, presses a button or key, and reads from
 * program.runner what was shown, started or quit. Where only the settings or the outcome of a run
 * matter, a lambda in RunGeneration replaces the run and must be set before the press. The other
 * tests of Generate let the real run read a description and write a world under relative names.
 * Tests of focus and keys first show the window and wait until it is active, because key presses
 * go to the widget that has the focus.
 */
#include "ui/main.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include "layout/formulas.h"
#include "platform/platform_error.h"
#include "ui/helpwindow.h"
#include "ui/info.h"
#include "ui/ovalbutton.h"
#include "ui/spinedit.h"
#include "ui/test_support.h"
#include "writer/webpage.h"

namespace quorbel {

namespace {

// The expected values of the tables are text, so these three give settings and control states the
// same form. N uses Qt's default number format, six significant digits without trailing zeros:
// 0.15 reads "0.15" and 255 reads "255". A number in a table has to be written that way to match.
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString B(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
QString N(double d) { return QString::number(d); }

// What the dialog runner records of the success dialog, in the dialog's own words.
QString Generated() {
  // The wording comes from TInfoForm itself, so a new text there needs no change here. The result
  // is the whole record of a success without warnings; the tests of warnings append " | Warning:
  // ..." to it.
  return QStringLiteral("InfoForm: ") + QLatin1String(TInfoForm::kGeneratedText);
}

// Every field of the settings as text, so that one table can name them all.
QMap<QString, QString> Fields(const TGenSettings& s) {
  // The keys are the names that the tables use in their "field" column. A setting missing from
  // this map is seen by no comparison, neither the ones by name nor the one of the whole map with
  // DefaultSettings(), so a new member of TGenSettings needs its entry here.
  return {{"InputName", Q(s.InputName)},
          {"OutputName", Q(s.OutputName)},
          {"NodeIncName", Q(s.NodeIncName)},
          {"LeafIncName", Q(s.LeafIncName)},
          {"BackgroundIncName", Q(s.BackgroundIncName)},
          {"Background", B(s.Background)},
          {"Connections", B(s.Connections)},
          {"Dispose", B(s.Dispose)},
          {"Hud", B(s.Hud)},
          {"Rotate", B(s.Rotate)},
          {"Readable", B(s.Readable)},
          {"ColorLeaf", B(s.ColorLeaf)},
          {"ScaleText", Q(s.ScaleText)},
          {"TransXText", Q(s.TransXText)},
          {"TransYText", Q(s.TransYText)},
          {"TransZText", Q(s.TransZText)},
          {"Layout", Q(s.Layout)},
          {"SizeUnit", Q(s.SizeUnit)},
          {"RotateSpeed", N(s.RotateSpeed)},
          {"Precision", N(s.Precision)},
          {"Red0", N(s.Red0)},
          {"Green0", N(s.Green0)},
          {"Blue0", N(s.Blue0)},
          {"Red1", N(s.Red1)},
          {"Green1", N(s.Green1)},
          {"Blue1", N(s.Blue1)},
          {"ToggleEvent", Q(s.ToggleEvent)},
          {"HudEvent", Q(s.HudEvent)},
          {"RotateEvent", Q(s.RotateEvent)},
          {"WebPageName", Q(s.WebPageName)}};
}

// Sets the control named `name` as a user would: a text, "ticked"/"unticked", or "on".
void SetControl(TForm1& form, const QString& name, const QString& value) {
  // The control is found by object name on whichever page it lies, in front or not. The type of
  // the control decides how the value is read. A failed check is recorded and by default leaves
  // only this function, so the calling test goes on to its next line.
  QWidget* control = form.findChild<QWidget*>(name);
  QVERIFY2(control != nullptr, qPrintable(name));
  if (auto* spin = qobject_cast<TSpinEdit*>(control)) {
    // The text goes into the box inside the spin box and not through a setter for numbers, so a
    // test can leave it empty or out of range, as typing can.
    spin->findChild<QLineEdit*>()->setText(value);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // The edit text of a combo box need not be one of its entries, which is how "SizeId=bytes"
    // gets a unit that the list does not have.
    combo->setEditText(value);
  } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
    // Any value but "ticked" unticks the box, so "unticked" and the "no" of ChangeEverything do
    // the same.
    check->setChecked(value == QLatin1String("ticked"));
  } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
    // The value is not looked at, since a radio button is only ever turned on here. To turn one
    // off, name the other button of its pair.
    radio->setChecked(true);
  } else {
    QFAIL(qPrintable("no way to set " + name));
  }
}

// The state of every control of the window, one line each.
QStringList Snapshot(TForm1& form) {
  // Two snapshots are compared line by line, in the order in which findChildren walks the widgets.
  // They match only if they come from the same window with no control added or removed in between.
  QStringList lines;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    // A widget without a name of its own goes under its parent's name with a slash, so its line
    // still tells where it belongs: an unnamed text box in a parent P that holds 5 gives "P/=5".
    const QString name = w->objectName().isEmpty() && w->parentWidget()
                             ? w->parentWidget()->objectName() + "/"
                             : w->objectName();
    // The search goes down to the parts of compound controls, so the text of the editable SizeId
    // is caught here, through the text box inside it. The tests are separate ifs and not a chain,
    // so a widget that fits several of them gives several lines.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) lines << name + "=" + edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
      lines << name + "=" + B(button->isChecked());
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(w)) lines << name + "=" + N(slider->value());
    if (auto* oval = qobject_cast<TOvalButton*>(w)) lines << name + "=" + N(oval->Color());
  }
  return lines;
}

// Changes every kind of control away from its design value.
void ChangeEverything(TForm1& form) {
  // Each value must differ from the design's, or a window that went back to its design values
  // during a run would pass for unchanged. These three boxes are ticked by design and the next
  // four are not; of each pair of radio buttons the one turned on is the one that is off by
  // design.
  for (const char* name : {"dispose", "connections", "background"}) SetControl(form, name, "no");
  for (const char* name : {"hud", "rotate", "Readable", "colorLeaf"})
    SetControl(form, name, "ticked");
  // A build without the web page has no such box, and SetControl would report a failure for the
  // missing name.
  if (QUORBEL_WEB) SetControl(form, "webPage", "ticked");
  for (const char* name : {"Toggle_Over", "Rotate_Over", "HUD_Click"}) SetControl(form, name, "on");
  SetControl(form, "SizeId", "KB");
  SetControl(form, "SpinEdit1", "250");
  SetControl(form, "PrecisionSpin", "4");
  SetControl(form, "EditScale", "1");
  // BadDescriptionLeavesTheWindowAsItWas relies on this name: it puts a file world.wrl in place
  // beforehand and expects the failed run to leave it alone.
  SetControl(form, "EditOutput", "world.wrl");
  // In hexadecimal the two values are 808080 and 00FF00: three bytes of 128, and 255 in the middle
  // byte alone. Each reads the same from either end, and neither is the white or the black that
  // the design starts with.
  form.ApplyColor0(8421504);
  form.ApplyColor1(65280);
}

// A file that cannot be opened reads as empty, just like an empty one. Two missing files would
// therefore compare equal, so a caller has to check that at least one result is not empty.
QByteArray ReadAll(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name of the control that `w` is, or is a part of (a spin box's text box, a tab bar).
QString ControlName(QWidget* w) {
  // Qt gives inner parts names that begin with "qt_", such as the tab bar of a QTabWidget, so both
  // these and unnamed parts are climbed past. With no focused widget the argument is null and the
  // result is an empty string, which matches no expected name.
  while (w != nullptr && (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))) {
    w = w->parentWidget();
  }
  return w != nullptr ? w->objectName() : QString();
}

// Every check box of the window: "name true" when ticked, "name false" when not.
QStringList Checks(TForm1& form) {
  // Boxes on pages that are not in front are listed too. The mnemonics test takes this list before
  // and after a key press and reports just the lines that are new, which are the boxes whose state
  // has changed.
  QStringList checks;
  for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
    checks << box->objectName() + " " + B(box->isChecked());
  }
  return checks;
}

// An existing file is emptied first. The bytes go out as given, so a "\r\n" in a description stays
// two characters. The file is closed when the function returns, so a run started afterwards finds
// the whole text on disk.
void WriteFile(const QString& name, const QByteArray& text) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot with the
// ending _data first, to fill the table for the slot of the same name. A plain helper must not
// stand among these slots, since it would be run as a test; the helpers are free functions above.
class MainTest : public QObject {
  Q_OBJECT

 private slots:
  // Each field is a row of its own, named after the field, so a failure tells at once which
  // setting has moved. The values are written as Fields() gives them, so the flags are "true" or
  // "false" and a speed of one is "1".
  void UntouchedWindowRunsWithTheDesignValues_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    const char* const rows[][2] = {
        {"InputName", "input.txt"},
        {"OutputName", "conetree.wrl"},
        {"NodeIncName", "Node\\sphere.inc"},
        {"LeafIncName", "Node\\box.inc"},
        {"BackgroundIncName", "Bckgrnd\\bckgrnd1.inc"},
        {"Background", "true"},
        {"Connections", "true"},
        {"Dispose", "true"},
        {"Hud", "false"},
        {"Rotate", "false"},
        {"Readable", "false"},
        {"ColorLeaf", "false"},
        {"ScaleText", "0.8 / ( #1 + 1 )"},
        {"TransXText", "3"},
        {"TransYText", "1.5/(#1+1)*sin(6.28*#3/#2)"},
        {"TransZText", "1.5/(#1+1)*cos(6.28*#3/#2)"},
        {"Layout", "classic"},
        {"SizeUnit", ""},
        {"RotateSpeed", "1"},
        {"Precision", "2"},
        {"Red0", "255"},
        {"Green0", "255"},
        {"Blue0", "255"},
        {"Red1", "0"},
        {"Green1", "0"},
        {"Blue1", "0"},
        {"ToggleEvent", "isActive"},
        {"HudEvent", "isOver"},
        {"RotateEvent", "isActive"},
        {"WebPageName", ""},
    };
    for (const auto& row : rows) QTest::newRow(row[0]) << row[0] << row[1];
  }
  void UntouchedWindowRunsWithTheDesignValues() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    TestProgram program;
    TGenSettings handed;
    program.Form1.RunGeneration = [&handed](const TGenSettings& s, Reporter&) {
      handed = s;
      return false;
    };
    program.Form1.BitBtn1Click();
    const QMap<QString, QString> fields = Fields(handed);
    // Looking up a missing key in a const QMap gives an empty string. Without this check a
    // misspelt field would pass in rows that expect an empty value, such as SizeUnit and
    // WebPageName.
    QVERIFY(fields.contains(field));
    QCOMPARE(fields[field], value);
    // The window and DefaultSettings() hold the same defaults in two places. This comparison keeps
    // them in step, also for a field that has no row in the table.
    QCOMPARE(fields, Fields(DefaultSettings()));
  }

  // Each text exactly as the control holds it; spin boxes as they read.
  void HandsOnTheControlsAsTheyStand_data() {
    // A change is written "control=value", and the changes of a row are applied from left to right
    // before the one press of Generate.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // clang-format off
    QTest::newRow("unit not in the list") << QStringList{"SizeId=bytes"} << "SizeUnit" << "bytes";
    QTest::newRow("blanks are kept")
        << QStringList{"EditInput= my tree.txt "} << "InputName" << " my tree.txt ";
    QTest::newRow("empty name") << QStringList{"IncNode="} << "NodeIncName" << "";
    // The speed box holds hundredths of the setting: 15 is handed on as 0.15 and 999 as 9.99.
    // Emptied, it gives the same 0.1 as a 10 does, whereas an emptied precision box gives 0.
    QTest::newRow("speed emptied") << QStringList{"SpinEdit1="} << "RotateSpeed" << "0.1";
    QTest::newRow("speed at 10") << QStringList{"SpinEdit1=10"} << "RotateSpeed" << "0.1";
    QTest::newRow("speed at 15") << QStringList{"SpinEdit1=15"} << "RotateSpeed" << "0.15";
    QTest::newRow("speed at 999") << QStringList{"SpinEdit1=999"} << "RotateSpeed" << "9.99";
    QTest::newRow("precision at 10") << QStringList{"PrecisionSpin=10"} << "Precision" << "10";
    QTest::newRow("precision emptied") << QStringList{"PrecisionSpin="} << "Precision" << "0";
    // The event is handed on as its buttons stand even though the box it belongs to is unticked;
    // the window does not blank a setting that another one makes idle.
    QTest::newRow("toggle over without Remove Subtree")
        << QStringList{"dispose=unticked", "Toggle_Over=on"} << "ToggleEvent" << "isOver";
    QTest::newRow("head-up display on click")
        << QStringList{"HUD_Click=on"} << "HudEvent" << "isActive";
    QTest::newRow("rotation over") << QStringList{"Rotate_Over=on"} << "RotateEvent" << "isOver";
    QTest::newRow("colour leafs") << QStringList{"colorLeaf=ticked"} << "ColorLeaf" << "true";
#if QUORBEL_WEB
    // The page takes its name from the world's, with only the last extension replaced:
    // out\tree.v1.wrl becomes out\tree.v1.html, and world, which has none, becomes world.html.
    // Unticked, the name is empty, whatever the world is called.
    QTest::newRow("web page")
        << QStringList{"webPage=ticked"} << "WebPageName" << "conetree.html";
    QTest::newRow("web page of a world in a folder")
        << QStringList{"webPage=ticked", "EditOutput=out\\tree.v1.wrl"} << "WebPageName"
        << "out\\tree.v1.html";
    QTest::newRow("web page of a world without extension")
        << QStringList{"webPage=ticked", "EditOutput=world"} << "WebPageName" << "world.html";
    QTest::newRow("no web page unticked")
        << QStringList{"webPage=unticked", "EditOutput=world.wrl"} << "WebPageName" << "";
#endif
    // clang-format on
  }
  void HandsOnTheControlsAsTheyStand() {
    QFETCH(QStringList, changes);
    QFETCH(QString, field);
    QFETCH(QString, value);
    TestProgram program;
    for (const QString& change : changes) {
      // The change is cut at its first "=", so a value may itself contain one. "IncNode=" gives an
      // empty value, and the blanks around " my tree.txt " survive because nothing is trimmed.
      const qsizetype eq = change.indexOf('=');
      SetControl(program.Form1, change.left(eq), change.mid(eq + 1));
    }
    TGenSettings handed;
    program.Form1.RunGeneration = [&handed](const TGenSettings& s, Reporter&) {
      handed = s;
      return false;
    };
    program.Form1.BitBtn1Click();
    QCOMPARE(Fields(handed)[field], value);
  }

  // Pressing Generate takes the focus from the box, which brings its value into the range.
  void PrecisionTyped25ReadsAs10() {
    TestProgram program;
    TForm1& form = program.Form1;
    // No valid precision is negative, so if the press never reached the run, the comparison with
    // 10 would fail.
    int precision = -1;
    form.RunGeneration = [&precision](const TGenSettings& s, Reporter&) {
      precision = s.Precision;
      return false;
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The precision box lies on the "Functions" page, and a widget on a page that is not in front
    // cannot take the focus.
    form.PageControl1->setCurrentIndex(1);
    form.PrecisionSpin->setFocus();
    // The design value 2 must go first, or the typed digits would join it.
    form.PrecisionSpin->findChild<QLineEdit*>()->clear();
    QTest::keyClicks(form.PrecisionSpin, "25");
    // A real click is needed. Calling BitBtn1Click() directly, as other tests do, would leave the
    // focus in the box, and the value would not be brought into the range before the run reads it.
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QCOMPARE(precision, 10);
    QCOMPARE(form.PrecisionSpin->text(), QStringLiteral("10"));
  }

  // The window shows only the success dialog or the platform's failure; either way it stays as
  // the user left it and the next press makes a new run.
  void OutcomesOfARun_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("shown");
    // clang-format off
    QTest::newRow("written") << "true"
                             << QStringList{Generated()};
    QTest::newRow("failed") << "false" << QStringList{};
    QTest::newRow("platform failure")
        << "throw" << QStringList{"QMessageBox: out/world.wrl: No such file or directory"};
    // clang-format on
  }
  void OutcomesOfARun() {
    QFETCH(QString, outcome);
    QFETCH(QStringList, shown);
    TestProgram program;
    ChangeEverything(program.Form1);
    int runs = 0;
    program.Form1.RunGeneration = [&](const TGenSettings&, Reporter&) {
      ++runs;
      // FromErrno joins the name with the system's text for ENOENT, which gives the very line the
      // row expects in the message box.
      if (outcome == "throw") throw PlatformError::FromErrno("out/world.wrl", ENOENT);
      return outcome == "true";
    };
    // The snapshot is taken after ChangeEverything and before the press, so both a control put
    // back to its design value and a control cleared by the run would show as a difference.
    const QStringList before = Snapshot(program.Form1);
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown, shown);
    QCOMPARE(Snapshot(program.Form1), before);
    program.Form1.BitBtn1Click();
    QCOMPARE(runs, 2);
    // The recorder was not cleared between the presses, so its list holds the dialogs of both
    // runs. The second run must add exactly what the first one did, which shows that a failure
    // does not block or alter the next run.
    QCOMPARE(program.runner.shown, shown + shown);
  }

  // Against the real run from here on.
  void MissingDescriptionIsReportedAndTheNextRunStartsAfresh() {
    TestProgram program;
    program.Form1.EditInput->setText("nosuch.txt");
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown,
             QStringList{"QMessageBox: nosuch.txt: No such file or directory"});
    // A run that finds no description must stop before it creates its output file.
    QVERIFY(!QFile::exists("conetree.wrl"));
    WriteFile("input.txt", "root [ { a.txt , #5 } ] ;\r\n");
    program.Form1.EditInput->setText("input.txt");
    program.runner.shown.clear();
    program.Form1.BitBtn1Click();
    // Only message boxes, the form in which a platform failure is shown, are ruled out here.
    // Clearing the record before the second press matters, since the first run's message would
    // fail this loop.
    for (const QString& line : program.runner.shown) {
      QVERIFY2(!line.startsWith("QMessageBox"), qPrintable(line));
    }
  }

  // The program goes on after a faulty description, with every setting as the user left it.
  void BadDescriptionLeavesTheWindowAsItWas() {
    TestProgram program;
    ChangeEverything(program.Form1);
    // The "!" is the 23rd character of the line, counted from one with the blanks included: the
    // closing brace is the 21st and a blank the 22nd. Any change to this text moves the position
    // in the expected message.
    WriteFile("bad.txt", "root [ { a.txt , #5 } ! ] ;\r\n");
    WriteFile("world.wrl", "untouched");
    // The name is set before the snapshot, so the snapshot already contains it and the comparison
    // sees only what the run itself changed.
    program.Form1.EditInput->setText("bad.txt");
    const QStringList before = Snapshot(program.Form1);
    program.Form1.BitBtn1Click();
    QCOMPARE(Snapshot(program.Form1), before);
    QCOMPARE(program.runner.shown,
             QStringList{"ErrorForm: Scanning error, position  23 of line    1 | Token can not "
                         "start with this. | Abort"});
    QFile world("world.wrl");
    QVERIFY(world.open(QIODevice::ReadOnly));
    QCOMPARE(world.readAll(), QByteArray("untouched"));
  }

  void FourFaultyFormulasAreReportedInOrder() {
    TestProgram program;
    TForm1& form = program.Form1;
    WriteFile("input.txt", "root [\r\n  docs [ { readme.txt , #120 } ]\r\n  { a , #3 }\r\n] ;\r\n");
    // The formulas are refused one by one and the run still goes through all four, in the order
    // Scale, X, Y, Z. A window that stopped at the first fault would record a single dialog.
    form.EditScale->setText("#9");
    form.EditTransX->setText("3)");
    form.EditTransY->setText("(3");
    form.EditTransZ->setText("SIN(1)");
    form.BitBtn1Click();
    QStringList faults;
    // FaultyFormulaText takes the formula's place, 0 for the scale to 3 for Z. The record of each
    // dialog has three parts, and the middle one is empty here. Comparing the whole list also
    // shows that no success dialog follows.
    for (std::size_t k = 0; k < 4; ++k) {
      faults << QStringLiteral("ErrorForm: %1 |  | Cancel")
                    .arg(QString::fromStdString(FaultyFormulaText(k)));
    }
    QCOMPARE(program.runner.shown, faults);
  }

  // The layout box fills the formula boxes, and names the layout that they hold.
  void LayoutFillsTheFormulas() {
    TestProgram program;
    TForm1& form = program.Form1;
    QCOMPARE(form.LayoutBox->currentText(), QStringLiteral("classic"));
    const QString classic_x = form.EditTransX->text();
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user. The test sends the signal itself, after the index is set, as a choice with the mouse
    // would.
    form.LayoutBox->setCurrentIndex(1);
    emit form.LayoutBox->activated(1);
    QCOMPARE(form.EditTransY->text(), QStringLiteral("#3^0.5/(#1+2)*sin(2.39996*#3)"));
    QCOMPARE(form.LayoutBox->currentText(), QStringLiteral("sunflower"));
    // The text now matches no layout, so the box drops to index -1. Only the edited formula
    // changes; the Y formula keeps what sunflower gave it, and choosing classic again replaces the
    // edit.
    form.EditTransX->setText("4");  // a formula of the user's own
    QCOMPARE(form.LayoutBox->currentIndex(), -1);
    QCOMPARE(form.EditTransY->text(), QStringLiteral("#3^0.5/(#1+2)*sin(2.39996*#3)"));
    form.LayoutBox->setCurrentIndex(0);
    emit form.LayoutBox->activated(0);
    QCOMPARE(form.EditTransX->text(), classic_x);
    QCOMPARE(form.LayoutBox->currentText(), QStringLiteral("classic"));
  }

  // The Tab key's path through the window, from the top back to it, with each page in front:
  // every control in reading order, of each pair of radio buttons only the one that is on.
  void TabGoesThroughEveryControlInReadingOrder_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");
    // This list is put at the end of the "Options" row, so the same table serves both kinds of
    // build.
    const QStringList web_page = QUORBEL_WEB ? QStringList{"webPage"} : QStringList{};
    // The path outside the pages is the same whichever page is in front. It ends at the tab bar,
    // which ControlName reports as PageControl1, and then goes on into the page.
    const QStringList outer = {"EditInput", "SpeedButton1", "EditOutput",  "SpeedButton2",
                               "BitBtn1",   "BitBtn3",      "BitBtn6",     "BitBtn5",
                               "BitBtn4",   "BitBtn2",      "PageControl1"};
    // clang-format off
    QTest::newRow("Options") << 0 << outer + QStringList{
        "IncNode", "SpeedButton4", "IncLeaf", "SpeedButton3", "dispose", "Toggle_Click", "rotate",
        "Rotate_Click", "SpinEdit1", "hud", "HUD_Over", "SizeId", "connections", "Readable",
        "background", "EditBackground", "SpeedButton5", "colorLeaf"} + web_page;
    QTest::newRow("Functions") << 1 << outer + QStringList{
        "EditScale", "EditTransX", "EditTransY", "EditTransZ", "PrecisionSpin", "LayoutBox"};
    // The disabled box is passed by.
    QTest::newRow("Colors") << 2 << outer + QStringList{
        "TrackBarRed0", "TrackBarGreen0", "TrackBarBlue0", "OvalButton0", "OvalButton1",
        "TrackBarRed1", "TrackBarGreen1", "TrackBarBlue1", "WinRGB"};
    // clang-format on
  }
  void TabGoesThroughEveryControlInReadingOrder() {
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    TestProgram program;
    TForm1& form = program.Form1;
    form.PageControl1->setCurrentIndex(page);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.EditInput->setFocus();
    QStringList order;
    // The limit ends the loop if the focus never comes back to EditInput. The longest expected
    // path, the "Options" page with the web page box, has 11 + 18 + 1 = 30 stops, so a run to 60
    // gives a list that matches no row.
    for (int i = 0; i < 60; ++i) {
      order << ControlName(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (QApplication::focusWidget() == form.EditInput) break;
    }
    QCOMPARE(order, expected);
  }

  // Tab into a pair of radio buttons lands on the one that is on, however it was turned on,
  // and Tab again leaves the pair for the next control of the row.
  void TabLandsOnTheButtonThatIsOn_data() {
    // An empty "on" leaves the pair as the design has it. The "lands" column is the button that
    // must get the focus on the first key press, and "then" is the control reached by the second,
    // in the same direction.
    QTest::addColumn<QString>("on");   // the button turned on first
    QTest::addColumn<QString>("how");  // by the program, the mouse or the arrow keys
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forwards");
    QTest::addColumn<QString>("lands");
    QTest::addColumn<QString>("then");
    // clang-format off
    QTest::newRow("toggle over") << "Toggle_Over" << "set" << "dispose" << true
                                 << "Toggle_Over" << "rotate";
    QTest::newRow("toggle over, clicked") << "Toggle_Over" << "mouse" << "dispose" << true
                                          << "Toggle_Over" << "rotate";
    QTest::newRow("toggle over, by arrow") << "Toggle_Over" << "arrow" << "dispose" << true
                                           << "Toggle_Over" << "rotate";
    QTest::newRow("toggle over, backwards") << "Toggle_Over" << "set" << "rotate" << false
                                            << "Toggle_Over" << "dispose";
    QTest::newRow("rotate over") << "Rotate_Over" << "set" << "rotate" << true
                                 << "Rotate_Over" << "SpinEdit1";
    QTest::newRow("head-up display on click") << "HUD_Click" << "set" << "hud" << true
                                              << "HUD_Click" << "SizeId";
    QTest::newRow("head-up display over, as designed") << "" << "" << "hud" << true
                                                       << "HUD_Over" << "SizeId";
    // clang-format on
  }
  void TabLandsOnTheButtonThatIsOn() {
    QFETCH(QString, on);
    QFETCH(QString, how);
    QFETCH(QString, from);
    QFETCH(bool, forwards);
    QFETCH(QString, lands);
    QFETCH(QString, then);
    TestProgram program;
    TForm1& form = program.Form1;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (!on.isEmpty()) {
      auto* button = form.findChild<QRadioButton*>(on);
      if (how == "mouse") {
        QTest::mouseClick(button, Qt::LeftButton);
      } else if (how == "arrow") {
        // From the other button of the pair, which the arrow keys leave with the check mark.
        QString other = on;
        // The arrow way works for a button whose name ends in _Over: its partner is found by
        // replacing the ending. For a _Click button the name would stay as it is, and the focus
        // would start on the button itself.
        other.replace("_Over", "_Click");
        form.findChild<QWidget*>(other)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), button);
      } else {
        button->setChecked(true);
      }
      QVERIFY(button->isChecked());
    }
    form.findChild<QWidget*>(from)->setFocus();
    QCOMPARE(QApplication::focusWidget()->objectName(), from);
    const Qt::Key key = forwards ? Qt::Key_Tab : Qt::Key_Backtab;
    QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(QApplication::focusWidget()->objectName(), lands);
    QTest::keyClick(QApplication::focusWidget(), key);
    // ControlName is used here because the next stop may be a compound control such as SpinEdit1,
    // where the focus can sit on an inner part. The stops before it are check boxes and radio
    // buttons, which hold the focus under their own names.
    QCOMPARE(ControlName(QApplication::focusWidget()), then);
  }

  // Enter and Return press the button that has the focus, and no other; so does Space.
  void EnterPressesTheFocusedButton_data() {
    // The key travels through the table as an int and is turned back into a Qt::Key at the press.
    // An empty outcome, as for the text box, means that Return there must set off nothing.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");
    // clang-format off
    QTest::newRow("Generate") << "BitBtn1" << int(Qt::Key_Return) << "runs 1";
    QTest::newRow("View") << "BitBtn3" << int(Qt::Key_Return) << "started xdg-open";
    QTest::newRow("View, keypad Enter") << "BitBtn3" << int(Qt::Key_Enter) << "started xdg-open";
    QTest::newRow("Help") << "BitBtn5" << int(Qt::Key_Return) << "help";
    QTest::newRow("a browse button") << "SpeedButton1" << int(Qt::Key_Return)
                                     << "shown QFileDialog";
    QTest::newRow("a browse button, Space") << "SpeedButton5" << int(Qt::Key_Space)
                                            << "shown QFileDialog";
    QTest::newRow("a colour swatch") << "OvalButton0" << int(Qt::Key_Return)
                                     << "shown QColorDialog";
    QTest::newRow("a colour swatch, Space") << "OvalButton1" << int(Qt::Key_Space)
                                            << "shown QColorDialog";
    QTest::newRow("About") << "BitBtn4" << int(Qt::Key_Return) << "shown AboutBox";
    QTest::newRow("Exit") << "BitBtn2" << int(Qt::Key_Return) << "quits 1";
    QTest::newRow("a text box") << "EditOutput" << int(Qt::Key_Return) << "";
    // clang-format on
  }
  void EnterPressesTheFocusedButton() {
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    TestProgram program;
    TForm1& form = program.Form1;
    int runs = 0;
    form.RunGeneration = [&runs](const TGenSettings&, Reporter&) {
      ++runs;
      return false;
    };
    // Without this file View would report in a dialog that the world does not exist yet, and would
    // start no program. An empty file is enough, because this test only looks at which program is
    // started.
    WriteFile("conetree.wrl", "");  // for View
    QWidget* control = form.findChild<QWidget*>(focused);
    // A control on one of the pages needs its page in front before it can take the focus. For a
    // button outside the pages the parent is not a page, indexOf gives -1 and the page stays as it
    // is.
    if (form.PageControl1->indexOf(control->parentWidget()) >= 0) {
      form.PageControl1->setCurrentWidget(control->parentWidget());
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    control->setFocus();
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // Everything that happened is collected into one text, so an extra effect, such as a second
    // button pressed by the same key, fails the comparison just as a missing effect does.
    QStringList seen;
    if (form.HelpForm != nullptr && form.HelpForm->isVisible()) seen << "help";
    if (runs != 0) seen << QStringLiteral("runs %1").arg(runs);
    for (const RecordingRunner::Started& started : program.runner.started) {
      seen << "started " + started.program;
    }
    for (const QString& shown : program.runner.shown) seen << "shown " + shown;
    if (program.runner.quits != 0) seen << QStringLiteral("quits %1").arg(program.runner.quits);
    QCOMPARE(seen.join(", "), outcome);
  }

#if QUORBEL_WEB
  // Ticked, the page and X_ITE's script stand beside the world, from the build's data folder.
  void WebPageBesideTheWorld() {
    TestProgram program;
    TForm1& form = program.Form1;
    WriteFile("input.txt", "root [ { a.txt , #5 } ] ;\r\n");
    // The folder has to exist before the run, which is given a name inside it and no order to
    // create it.
    QDir().mkdir("out");
    form.EditOutput->setText("out/tree.wrl");
    form.webPage->setChecked(true);
    form.BitBtn1Click();
    QCOMPARE(program.runner.shown, QStringList{Generated()});
    QVERIFY(QFile::exists("out/tree.wrl"));
    QFile page("out/tree.html");
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(page.readAll().contains("x_ite.min.js"));
    QVERIFY(QFile::exists("out/x_ite.min.js"));

    // Unticked again: the next run writes the world alone.
    QVERIFY(QFile::remove("out/tree.html"));
    // The page of the first run has just been removed, so a page found after this run could only
    // have been written by it. The script is still there from the first run, which is why the
    // second half does not ask about it.
    form.webPage->setChecked(false);
    form.BitBtn1Click();
    QVERIFY(QFile::exists("out/tree.wrl"));
    QVERIFY(!QFile::exists("out/tree.html"));
  }

#else
  // A build without the web page has no box for it, rather than one that fails.
  void NoWebPageBox() {
    // The box is absent both from the widget tree and from the window's member, which stays null.
    // Code that uses the member has to allow for that in such a build.
    TestProgram program;
    QCOMPARE(program.Form1.findChild<QCheckBox*>("webPage"), nullptr);
    QCOMPARE(program.Form1.webPage, nullptr);
  }
#endif

  // This runs in both kinds of build, since a window without the box must behave like one with the
  // box unticked. Looking for any .html or .js file also catches a script left without a page.
  void NoWebPageUnticked() {
    TestProgram program;
    WriteFile("input.txt", "root [ { a.txt , #5 } ] ;\r\n");
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown, QStringList{Generated()});
    QVERIFY(QFile::exists("conetree.wrl"));
    QCOMPARE(QDir().entryList({"*.html", "*.js"}, QDir::Files), QStringList{});
  }

#if QUORBEL_WEB
  // A page of a big world comes with a note after the success dialog; the world of a run that
  // failed, or without a page, with none.
  void NoteOnBigWorlds_data() {
    // Three things have to come together for the note: the page is ticked, the run succeeded and
    // the count is above the limit. Exactly 2000 nodes give no note and 2001 do; the other two
    // rows each take away one of the remaining conditions.
    QTest::addColumn<bool>("page");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("shown");
    const QString info = Generated();
    const QString note =
        "QMessageBox: conetree.html shows 2001 nodes; browsers load a world of more than 2000 "
        "nodes slowly.";
    // clang-format off
    QTest::newRow("at the limit") << true << 2000 << true << QStringList{info};
    QTest::newRow("above") << true << 2001 << true << QStringList{info, note};
    QTest::newRow("without a page") << false << 2001 << true << QStringList{info};
    QTest::newRow("failed run") << true << 2001 << false << QStringList{};
    // clang-format on
  }
  void NoteOnBigWorlds() {
    QFETCH(bool, page);
    QFETCH(int, nodes);
    QFETCH(bool, written);
    QFETCH(QStringList, shown);
    TestProgram program;
    program.Form1.webPage->setChecked(page);
    program.Form1.RunGeneration = [&](const TGenSettings&, Reporter&) {
      // The count is set from inside the run because the window clears LastRun before each one. A
      // value put there before the press would be gone by the time the note is decided on.
      program.Form1.LastRun.NodeCount = static_cast<std::size_t>(nodes);
      return written;
    };
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown, shown);
  }

  // The real run hands its count of nodes to the window.
  void NoteAfterARealBigWorld() {
    TestProgram program;
    QByteArray description = "root [\n";
    // The root counts as a node too, so 2000 leaves make the 2001 nodes of the expected note, the
    // smallest world that gets one.
    for (std::size_t i = 0; i < kSlowWebPageNodes; ++i)
      description += "{ f" + QByteArray::number(i) + " }\n";
    WriteFile("input.txt", description + "] ;\n");
    program.Form1.webPage->setChecked(true);
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown,
             (QStringList{Generated(),
                          "QMessageBox: conetree.html shows 2001 nodes; browsers load a world of "
                          "more than 2000 nodes slowly."}));
    QVERIFY(QFile::exists("conetree.html"));
  }

#endif

  // Alt and a letter of a caption works its control from anywhere on the window, the letter
  // typed nowhere; a box's letter, on its label, moves the focus into the box.
  void MnemonicsWorkTheirControls_data() {
    // The page is the one in front when the key is pressed, and it matters: "S" works Show
    // Connections on page 0 and Scale on page 1, and "R" works a different control on each of the
    // three pages.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("outcome");
    // clang-format off
    QTest::newRow("Generate") << 0 << "G" << "runs 1";
    QTest::newRow("View") << 0 << "V" << "shown ErrorForm: conetree.wrl does not exist yet. | "
                                         "Press Generate to write the world first. | Cancel";
    QTest::newRow("Help") << 0 << "H" << "help";
    QTest::newRow("About") << 0 << "A" << "shown AboutBox";
    QTest::newRow("Exit") << 0 << "X" << "quits 1";
    QTest::newRow("Input File") << 0 << "I" << "focus EditInput";
    // This row starts from page 1 because on page 0 the test already has the focus in EditOutput,
    // so a move into that box could not be seen. The row for the "Options" page starts elsewhere
    // for the same reason.
    QTest::newRow("Output File") << 1 << "P" << "focus EditOutput";
    QTest::newRow("Options page") << 2 << "O" << "page 0";
    QTest::newRow("Functions page") << 0 << "F" << "page 1";
    QTest::newRow("Colors page") << 0 << "C" << "page 2";
    QTest::newRow("Node") << 0 << "N" << "focus IncNode";
    QTest::newRow("Leaf") << 0 << "L" << "focus IncLeaf";
    // For a check box the outcome names the state after the press. This box is ticked by design,
    // so its letter turns it to false, while the boxes that are unticked by design turn to true.
    QTest::newRow("Remove Subtree") << 0 << "R" << "dispose false";
    QTest::newRow("Rotate Subtree") << 0 << "T" << "rotate true";
    QTest::newRow("Head Up Display") << 0 << "U" << "hud true";
    QTest::newRow("Show Connections") << 0 << "S" << "connections false";
    QTest::newRow("Readable VRML") << 0 << "M" << "Readable true";
    QTest::newRow("Background") << 0 << "B" << "background false";
    QTest::newRow("Color Leafs") << 0 << "E" << "colorLeaf true";
#if QUORBEL_WEB
    QTest::newRow("Web page") << 0 << "W" << "webPage true";
#endif
    QTest::newRow("Scale") << 1 << "S" << "focus EditScale";
    QTest::newRow("X translation") << 1 << "R" << "focus EditTransX";
    QTest::newRow("Y translation") << 1 << "Y" << "focus EditTransY";
    QTest::newRow("Z translation") << 1 << "Z" << "focus EditTransZ";
    QTest::newRow("Precicion") << 1 << "E" << "focus PrecisionSpin";
    QTest::newRow("Layout") << 1 << "T" << "focus LayoutBox";
    QTest::newRow("RGB values") << 2 << "R" << "WinRGB true";
    // clang-format on
  }
  void MnemonicsWorkTheirControls() {
    QFETCH(int, page);
    QFETCH(QString, letter);
    QFETCH(QString, outcome);
    TestProgram program;
    TForm1& form = program.Form1;
    int runs = 0;
    form.RunGeneration = [&runs](const TGenSettings&, Reporter&) {
      ++runs;
      return false;
    };
    form.PageControl1->setCurrentIndex(page);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // From a text box, which would take the letter if nothing else did.
    QLineEdit* typed_into = page == 1 ? form.EditTransY : form.EditOutput;
    // The usual starting box on page 1 is the very one that "Y" moves to, so for this letter the
    // test starts from another.
    if (letter == "Y") typed_into = form.EditScale;
    typed_into->setFocus();
    const QString before = typed_into->text();
    const QStringList checks_before = Checks(form);
    QTest::keyClick(QApplication::focusWidget(), letter.at(0).toLatin1(), Qt::AltModifier);
    QCOMPARE(typed_into->text(), before);
    // This is a function and not a value because the comparison at the end calls it again and
    // again until the outcome appears or the time runs out. A result taken once could come before
    // a button has finished its press.
    const auto outcome_now = [&] {
      QStringList seen;
      if (runs != 0) seen << QStringLiteral("runs %1").arg(runs);
      for (const QString& shown : program.runner.shown) seen << "shown " + shown;
      if (program.runner.quits != 0) seen << QStringLiteral("quits %1").arg(program.runner.quits);
      if (form.HelpForm != nullptr && form.HelpForm->isVisible()) seen << "help";
      if (form.PageControl1->currentIndex() != page) {
        seen << QStringLiteral("page %1").arg(form.PageControl1->currentIndex());
      }
      const QString focus = ControlName(QApplication::focusWidget());
      // A letter may move the focus as a side effect, for example onto the check box it ticks.
      // Such a move is reported only in rows that are about the focus, or the others would fail
      // for it.
      if (focus != typed_into->objectName() && outcome.startsWith("focus")) {
        seen << "focus " + focus;
      }
      for (const QString& check : Checks(form)) {
        if (!checks_before.contains(check)) seen << check;
      }
      return seen.join(", ");
    };
    // A button's letter presses it as the mouse would, shown sunk for a moment first.
    QTRY_COMPARE(outcome_now(), outcome);
  }

  // The captions read as designed; only the letter of the mnemonic is underlined.
  void CaptionsReadAsDesigned_data() {
    // The first column is an object name, or "page" and the index of a tab, whose text belongs to
    // the tab widget and not to a control. The captions carry no "&" here, but blanks count:
    // "Output File " ends in one.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    const char* const rows[][2] = {
        {"Label1", "Input File"},
        {"Label2", "Output File "},
        {"BitBtn1", "Generate"},
        {"BitBtn3", "View"},
        {"BitBtn5", "Help"},
        {"BitBtn4", "About"},
        {"BitBtn2", "Exit"},
        {"Label3", "Node"},
        {"Label4", "Leaf"},
        {"dispose", "Remove Subtree"},
        {"rotate", "Rotate Subtree"},
        {"hud", "Head Up Display"},
        {"connections", "Show Connections"},
        {"Readable", "Readable VRML"},
        {"background", "Background"},
        {"colorLeaf", "Color Leafs"},
        {"Label5", "Scale of next level:   ( #1 )"},
        {"Label6", "X translation    ( #1 #2 )"},
        {"Label7", "Y translation    ( #1 #2 #3 )"},
        {"Label8", "Z translation    ( #1 #2 #3 )"},
        {"Label9", "Precicion"},
        {"WinRGB", "RGB values (range from 0 to 255)"},
        {"StartColoringMin", "Coloring starts from minimum size"},
        {"page 0", "Options"},
        {"page 1", "Functions"},
        {"page 2", "Colors"},
    };
    for (const auto& row : rows) QTest::newRow(row[0]) << row[0] << row[1];
  }
  void CaptionsReadAsDesigned() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    TestProgram program;
    TForm1& form = program.Form1;
    QString text;
    if (control.startsWith("page ")) {
      // Five is the length of "page " with its blank, so "page 2" asks for the tab with index 2.
      text = form.PageControl1->tabText(control.mid(5).toInt());
    } else if (auto* label = form.findChild<QLabel*>(control)) {
      text = label->text();
      QVERIFY(label->buddy() != nullptr);  // else the "&" would show
    } else {
      auto* button = form.findChild<QAbstractButton*>(control);
      QVERIFY(button != nullptr);
      text = button->text();
    }
    // The count must come before the next line, as remove() changes the text itself. Exactly one
    // "&" is asked for: none would mean a caption without a mnemonic, and two a stray one.
    QCOMPARE(text.count(u'&'), 1);
    QCOMPARE(text.remove(u'&'), caption);
  }

  // The window keeps the design's size: every control has a fixed place.
  void KeepsItsDesignedSize() {
    TestProgram program;
    TForm1& form = program.Form1;
    const QSize designed(TForm1::kClientWidth, TForm1::kClientHeight);
    // Equal smallest and largest sizes are what fixes the window. The later request for 300 by 200
    // is therefore held to the designed size, even though it is made on a window already shown.
    QCOMPARE(form.minimumSize(), designed);
    QCOMPARE(form.maximumSize(), designed);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(300, 200);
    QCOMPARE(form.size(), designed);
    for (QWidget* button : {form.BitBtn1, form.BitBtn2}) {
      // Both rectangles are in the window's coordinates, since these buttons lie directly on it
      // and not on a page. A button outside would be cut off, with no way for the user to enlarge
      // the window.
      QVERIFY(form.rect().contains(button->geometry()));
    }
  }

  // The layout chosen in the window is the layout of the command line: the same world, to the
  // byte, with what the layout implies beyond its formulas.
  void LayoutWritesTheWorldOfTheCommandLine_data() {
    // The "changes" column works the window and the "options" column the command line, and the two
    // must always say the same thing. The last column tells whether the world has to contain the
    // viewpoint text "Whole tree".
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("whole_tree");
    // clang-format off
    QTest::newRow("classic") << "classic" << QStringList{} << QStringList{"--layout", "classic"}
                             << false;
    QTest::newRow("sunflower") << "sunflower" << QStringList{}
                               << QStringList{"--layout", "sunflower"} << true;
    QTest::newRow("sized") << "sized" << QStringList{} << QStringList{"--layout", "sized"} << true;
    // Typing over one formula makes the layout box name no layout, yet the run still counts as
    // sunflower. The world keeps what that layout adds, exactly as the command line does when
    // --trans-x follows --layout.
    QTest::newRow("sunflower, X typed over")
        << "sunflower" << QStringList{"EditTransX=4"}
        << QStringList{"--layout", "sunflower", "--trans-x", "4"} << true;
    QTest::newRow("sized, every option")
        << "sized"
        << QStringList{"hud=ticked", "rotate=ticked", "Rotate_Over=on", "colorLeaf=ticked",
                       "Readable=ticked", "SizeId=KB", "PrecisionSpin=3"}
        << QStringList{"--layout", "sized", "--hud", "--rotate", "--rotate-on", "over",
                       "--color-leaf", "--readable", "--size-unit", "KB", "--precision", "3"}
        << true;
    // clang-format on
  }
  void LayoutWritesTheWorldOfTheCommandLine() {
    QFETCH(QString, layout);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, options);
    QFETCH(bool, whole_tree);
    TestProgram program;
    TForm1& form = program.Form1;
    WriteFile("input.txt",
              "root [\r\n  docs [ { readme.txt , #120 } { notes , #30 } ]\r\n"
              "  { a.bin , #3000 }\r\n  src [ ]\r\n] ;\r\n");
    const int index = form.LayoutBox->findText(layout);
    QVERIFY(index >= 0);
    // The layout has to be chosen before the row's changes are applied. Choosing it fills all the
    // formula boxes, so an "EditTransX=4" set earlier would be overwritten.
    form.LayoutBox->setCurrentIndex(index);
    emit form.LayoutBox->activated(index);
    for (const QString& change : changes) {
      const qsizetype eq = change.indexOf('=');
      SetControl(form, change.left(eq), change.mid(eq + 1));
    }
    form.BitBtn1Click();
    // Only the first nine characters, "InfoForm:", are compared, because the report of some rows
    // may go on with warnings. value(0) gives an empty text if nothing was shown, so that case
    // fails cleanly too.
    QCOMPARE(program.runner.shown.value(0).left(9), QStringLiteral("InfoForm:"));
    QProcess conetree;
    // The program reads the same input.txt but writes to a name of its own, so the window's world
    // is still there for the comparison.
    conetree.start(QStringLiteral(QUORBEL_BINARY_DIR "/bin/conetree"),
                   options + QStringList{"-q", "input.txt", "-o", "command_line.wrl"});
    QVERIFY(conetree.waitForFinished(60000));
    QCOMPARE(conetree.exitCode(), 0);
    const QByteArray window_world = ReadAll("conetree.wrl");
    // ReadAll gives an empty result for a missing file, so without this check two worlds that were
    // never written would count as equal at the end.
    QVERIFY(!window_world.isEmpty());
    QCOMPARE(window_world.contains("description \"Whole tree\""), whole_tree);
    QVERIFY(window_world == ReadAll("command_line.wrl"));
  }

  // The success report carries the warnings of the command line.
  void SuccessReportWarnsAsTheCommandLine_data() {
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("in_place");
    QTest::addColumn<unsigned>("beyond_float");
    QTest::addColumn<QString>("shown");
    const QString info = Generated();
    // clang-format off
    QTest::newRow("as designed") << QStringList{} << false << 0u << info;
    // By design both events are on a click, so ticking Rotate Subtree alone is enough to bring
    // them together. Moving only the rotation to pointing parts them, and moving both brings them
    // together again.
    QTest::newRow("a click collapses and turns") << QStringList{"rotate=ticked"} << false << 0u
        << info + " | Warning: A click both collapses a subtree and starts it turning. The other "
                  "\"On Mouse\" button of \"Rotate Subtree\", or \"Remove Subtree\" unticked, "
                  "parts them.";
    QTest::newRow("pointing collapses and turns")
        << QStringList{"rotate=ticked", "Rotate_Over=on", "Toggle_Over=on"} << false << 0u
        << info + " | Warning: Pointing at a node both collapses a subtree and starts it "
                  "turning. The other \"On Mouse\" button of \"Rotate Subtree\", or \"Remove "
                  "Subtree\" unticked, parts them.";
    QTest::newRow("parted") << QStringList{"rotate=ticked", "Rotate_Over=on"} << false << 0u << info;
    QTest::newRow("no collapsing") << QStringList{"rotate=ticked", "dispose=unticked"} << false << 0u << info;
    QTest::newRow("world written in place") << QStringList{} << true << 0u
        << info + " | Warning: conetree.wrl was written in place, as its folder takes no new "
                  "file; a failure on the way would have left it part written.";
    // The row ticks a box that exists only in a build with the web page, so it is added only
    // there.
    if (QUORBEL_WEB) {
      QTest::newRow("a page with an include file of the working directory")
          << QStringList{"webPage=ticked"} << false << 0u
          << info + " | Warning: conetree.html carries the include file Node\\sphere.inc of "
                    "the working directory, not the data folder's; a script in it runs in the "
                    "browser that opens the page.";
    }
    // The value 8 has bit 3 alone set, and the report then names the Z translation, the fourth of
    // the functions. The row also fixes how two warnings are put together: the one about the click
    // first, then a line break, then the one about the numbers.
    QTest::newRow("Z beyond float range, and a click collapses and turns")
        << QStringList{"rotate=ticked"} << false << 8u
        << info + " | Warning: A click both collapses a subtree and starts it turning. The other "
                  "\"On Mouse\" button of \"Rotate Subtree\", or \"Remove Subtree\" unticked, "
                  "parts them.\nWarning: the function Z translation gives numbers beyond the "
                  "range of VRML's single-precision floats; viewers may show the world wrongly or "
                  "not at all.";
    // clang-format on
  }
  void SuccessReportWarnsAsTheCommandLine() {
    QFETCH(QStringList, changes);
    QFETCH(bool, in_place);
    QFETCH(unsigned, beyond_float);
    QFETCH(QString, shown);
    TestProgram program;
    for (const QString& change : changes) {
      const qsizetype eq = change.indexOf('=');
      SetControl(program.Form1, change.left(eq), change.mid(eq + 1));
    }
    // The notes of the run come from the writer; a run's own are its own.
    // As the writer notes it for every world; only a run with a page is told of it.
    std::vector<std::string> local_includes = {"Node\\sphere.inc"};
    // The lambda holds the three notes by reference, so the values changed further down are what
    // the second run reports. They are written during the run because LastRun is cleared before
    // it.
    program.Form1.RunGeneration = [&](const TGenSettings&, Reporter&) {
      program.Form1.LastRun.World = {in_place, beyond_float, local_includes};
      return true;
    };
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown, QStringList{shown});
    // The next run's report stands on its own.
    SetControl(program.Form1, "rotate", "unticked");
    // The causes of the warnings are taken away one by one, the unticked rotation above among
    // them. What is left must be the bare success text, so a warning kept from the first run would
    // show up here.
    in_place = false;
    beyond_float = 0;
    local_includes.clear();
    program.runner.shown.clear();
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown, QStringList{Generated()});
  }

  void ExitEndsTheProgram() {
    // The runner counts the request to quit, so the press can be checked and the test program goes
    // on.
    TestProgram program;
    QTest::mouseClick(program.Form1.BitBtn2, Qt::LeftButton);
    QCOMPARE(program.runner.quits, 1);
  }
};

}  // namespace quorbel

// The macro supplies a main() that creates the QApplication the widgets need and runs the slots of
// MainTest. The include after it brings in the meta-object code, which is needed here because the
// Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(quorbel::MainTest)
#include "main_test.moc"
