#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "ui/about.h"
#include "ui/filedialog.h"
#include "ui/helpwindow.h"
#include "ui/main.h"
#include "ui/shell.h"
#include "ui/test_support.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/viewform.h"

namespace quorbel {

namespace {

// How a file dialog stood when it opened: "open|Inc Files (*.inc)|Node|<offered name>".
QString Opening(QFileDialog& dialog, const QString& root) {
  const QString directory = dialog.directory().absolutePath();
  QString offered = dialog.selectedFiles().value(0);
  if (offered == directory) offered.clear();  // the save dialog names its folder when empty
  return QStringList{dialog.acceptMode() == QFileDialog::AcceptSave ? "save" : "open",
                     dialog.selectedNameFilter(), QDir(root).relativeFilePath(directory), offered}
      .join('|');
}

}  // namespace

class MainFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void BrowseButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("box");
    // clang-format off
    QTest::newRow("input") << "SpeedButton1" << "open|Text Files (*.txt)|.|" << "EditInput";
    QTest::newRow("output") << "SpeedButton2" << "save|VRML worlds (*.wrl)|.|" << "EditOutput";
    QTest::newRow("node") << "SpeedButton4" << "open|Inc Files (*.inc)|Node|" << "IncNode";
    QTest::newRow("leaf") << "SpeedButton3" << "open|Inc Files (*.inc)|Node|" << "IncLeaf";
    QTest::newRow("background")
        << "SpeedButton5" << "open|Inc Files (*.inc)|Bckgrnd|" << "EditBackground";
    // clang-format on
  }
  void BrowseButtons() {
    QFETCH(QString, button);
    QFETCH(QString, opening);
    QFETCH(QString, box);
    TestProgram program;
    const QString root = program.scratch.path();
    QDir().mkdir("Node");
    QDir().mkdir("Bckgrnd");
    Touch("Node/chosen.inc");
    TForm1& form = program.Form1;
    const QStringList boxes = {"EditInput", "EditOutput", "IncNode", "IncLeaf", "EditBackground"};
    QStringList before;
    for (const QString& name : boxes) before << form.findChild<QLineEdit*>(name)->text();

    // Cancelled: nothing changes.
    QString seen;
    program.runner.answer = [&](QDialog& dialog) {
      seen = Opening(Files(dialog), root);
      return int(QDialog::Rejected);
    };
    form.findChild<QToolButton*>(button)->click();
    QCOMPARE(seen, opening);
    QStringList after;
    for (const QString& name : boxes) after << form.findChild<QLineEdit*>(name)->text();
    QCOMPARE(after, before);

    // Confirmed: the full path goes into the row's box.
    program.runner.answer = [&](QDialog& dialog) {
      Files(dialog).selectFile(root + "/Node/chosen.inc");
      return int(QDialog::Accepted);
    };
    form.findChild<QToolButton*>(button)->click();
    QCOMPARE(form.findChild<QLineEdit*>(box)->text(), root + "/Node/chosen.inc");
  }

  // The open dialog offers the name last chosen in it, on its own filter and folder.
  void LeafAfterInputOffersTheInputFile() {
    TestProgram program;
    const QString root = program.scratch.path();
    QDir().mkdir("Node");
    Touch("tree.txt");
    program.runner.answer = [&](QDialog& dialog) {
      Files(dialog).selectFile(root + "/tree.txt");
      return int(QDialog::Accepted);
    };
    program.Form1.SpeedButton1Click();
    QString seen;
    program.runner.answer = [&](QDialog& dialog) {
      seen = Opening(Files(dialog), root);
      return int(QDialog::Rejected);
    };
    program.Form1.SpeedButton3Click();
    QCOMPARE(seen, "open|Inc Files (*.inc)|Node|" + root + "/tree.txt");
    QCOMPARE(program.Form1.IncLeaf->text(), QStringLiteral("Node\\box.inc"));
  }

  // The open dialog takes a name that does not exist yet, as the original did; the run then
  // says that the file is missing.
  void OpenDialogTakesANameThatDoesNotExist_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    // clang-format off
    QTest::newRow("input") << "SpeedButton1" << "EditInput";
    QTest::newRow("node") << "SpeedButton4" << "IncNode";
    // clang-format on
  }
  void OpenDialogTakesANameThatDoesNotExist() {
    QFETCH(QString, button);
    QFETCH(QString, box);
    TestProgram program;
    const QString root = program.scratch.path();
    bool any_file = false;
    program.runner.answer = TypeAndConfirm(root + "/new.txt", &any_file);
    program.Form1.findChild<QToolButton*>(button)->click();
    QVERIFY(any_file);
    QCOMPARE(program.Form1.findChild<QLineEdit*>(box)->text(), root + "/new.txt");
    QCOMPARE(program.runner.shown, QStringList{"QFileDialog"});
  }

  void TheRunReportsTheMissingDescription() {
    TestProgram program;
    const QString root = program.scratch.path();
    bool any_file = false;
    program.runner.answer = TypeAndConfirm(root + "/new.txt", &any_file);
    program.Form1.SpeedButton1Click();
    QVERIFY(any_file);
    program.runner.shown.clear();
    program.runner.answer = [](QDialog&) { return int(QDialog::Rejected); };
    program.Form1.BitBtn1Click();
    QCOMPARE(program.runner.shown,
             QStringList{"QMessageBox: " + root + "/new.txt: No such file or directory"});
  }

  // The save dialog keeps the filter entry last chosen, adds no extension and asks nothing.
  void SaveDialogKeepsItsFilterAndTheTypedName() {
    TestProgram program;
    const QString root = program.scratch.path();
    Touch("world");
    QStringList seen;
    program.runner.answer = [&](QDialog& dialog) {
      QFileDialog& files = Files(dialog);
      seen << Opening(files, root);
      seen << QStringLiteral("asks: %1, suffix: %2")
                  .arg(!files.testOption(QFileDialog::DontConfirmOverwrite))
                  .arg(files.defaultSuffix());
      files.selectNameFilter("All Files (*.*)");
      files.selectFile("world");
      return int(QDialog::Accepted);
    };
    program.Form1.SpeedButton2Click();
    QCOMPARE(program.Form1.EditOutput->text(), root + "/world");
    program.Form1.SpeedButton2Click();
    QCOMPARE(seen, (QStringList{"save|VRML worlds (*.wrl)|.|", "asks: 0, suffix: ",
                                "save|All Files (*.*)|.|" + root + "/world", "asks: 0, suffix: "}));
  }

  void ViewDirectoryRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("directory");
    // clang-format off
    QTest::newRow("plain name") << "conetree.wrl" << "";
    QTest::newRow("drive and folder") << "C:\\worlds\\tree.wrl" << "C:\\worlds";
    QTest::newRow("drive root") << "C:\\tree.wrl" << "C:\\";
    QTest::newRow("drive alone") << "C:tree.wrl" << "C:";
    QTest::newRow("root") << "\\tree.wrl" << "\\";
    QTest::newRow("relative folder") << "worlds\\tree.wrl" << "worlds";
    QTest::newRow("slash root") << "/tree.wrl" << "/";
    QTest::newRow("slash folders") << "/home/u/worlds/tree.wrl" << "/home/u/worlds";
    QTest::newRow("slash relative") << "worlds/tree.wrl" << "worlds";
    QTest::newRow("doubled separator stays") << "a\\\\tree.wrl" << "a\\\\";
    QTest::newRow("final separator") << "worlds/" << "worlds";
    // clang-format on
  }
  void ViewDirectoryRule() {
    QFETCH(QString, name);
    QFETCH(QString, directory);
    QCOMPARE(QString::fromStdString(ViewDirectory(name.toStdString())), directory);
  }

  // View starts the desktop's opener on the full path, in the directory of the name.
  void ViewOpensTheOutputFile_data() {
    QTest::addColumn<QString>("output");  // "@" stands for the scratch folder
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    // clang-format off
    QTest::newRow("plain name") << "conetree.wrl" << "conetree.wrl" << "";
    QTest::newRow("relative folder") << "worlds\\tree.wrl" << "worlds/tree.wrl" << "worlds";
    QTest::newRow("absolute") << "@/worlds/tree.wrl" << "worlds/tree.wrl" << "worlds";
    // clang-format on
  }
  void ViewOpensTheOutputFile() {
    QFETCH(QString, output);
    QFETCH(QString, file);
    QFETCH(QString, directory);
    TestProgram program;
    const QDir root(program.scratch.path());
    QVERIFY(root.mkpath("worlds"));
    Touch(file);
    program.Form1.EditOutput->setText(output.replace("@", root.path()));
    QTest::mouseClick(program.Form1.BitBtn3, Qt::LeftButton);
    QCOMPARE(program.runner.asked, QStringList{"xdg-mime query default model/vrml"});
    QCOMPARE(program.runner.started.size(), std::size_t{1});
    const RecordingRunner::Started& run = program.runner.started[0];
    QCOMPARE(run.program, QStringLiteral("xdg-open"));
    QCOMPARE(run.arguments, QStringList{QDir::cleanPath(root.absoluteFilePath(file))});
    QCOMPARE(run.directory,
             directory.isEmpty() ? QString() : QDir::cleanPath(root.absoluteFilePath(directory)));
    QVERIFY(program.runner.shown.isEmpty());
  }

  // What View says in the window where the desktop would say it on a console, or nothing.
  void ViewSaysWhyItCannot_data() {
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("desktop");  // "none": it cannot be asked
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("started");
    const QString offer =
        "QMessageBox: No program of this desktop opens VRML worlds (.wrl). Show the tree in the "
        "3D view instead?";
    // clang-format off
    QTest::newRow("no world yet") << false << "view3dscene.desktop\n"
        << QStringList{"ErrorForm: conetree.wrl does not exist yet. | Press Generate to write "
                       "the world first. | Cancel"} << 0;
    QTest::newRow("no program for worlds") << true << "\n" << QStringList{offer} << 0;
    QTest::newRow("a desktop that cannot be asked") << true << "none" << QStringList{} << 1;
    // clang-format on
  }
  void ViewSaysWhyItCannot() {
    QFETCH(bool, written);
    QFETCH(QString, desktop);
    QFETCH(QStringList, shown);
    QFETCH(int, started);
    TestProgram program;
    if (written) Touch("conetree.wrl");
    program.runner.answer_to_ask =
        desktop == "none" ? std::nullopt : std::optional<QString>(desktop);
    program.Form1.BitBtn3Click();
    QCOMPARE(program.runner.shown, shown);
    QCOMPARE(int(program.runner.started.size()), started);
  }

  // Taking the offer shows the tree of the description in the 3D view.
  void ViewOffersThe3DViewAndOpensIt() {
    TestProgram program;
    QFile file("tree.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("r [ { a , #1 } d [ { b , #2 } ] ] ;");
    file.close();
    program.Form1.EditInput->setText("tree.txt");
    Touch("conetree.wrl");
    program.runner.answer_to_ask = QStringLiteral("\n");
    program.runner.answer = [](QDialog& dialog) {
      auto* offer = qobject_cast<QMessageBox*>(&dialog);
      return offer != nullptr && offer->button(QMessageBox::Yes)->text() == "&3D View"
                 ? int(QMessageBox::Yes)
                 : int(QDialog::Rejected);
    };
    program.Form1.BitBtn3Click();
    QVERIFY(program.Form1.ViewForm != nullptr);
    QVERIFY(program.Form1.ViewForm->isVisible());
    QCOMPARE(program.Form1.ViewForm->Scene()->Scene().Count(), 4);
    QVERIFY(program.runner.started.empty());
  }

  // The help is the page shipped in the data folder, shown in a window of the program's own,
  // from the button or F1; without it, the dialog names the file that is missing.
  void HelpShowsTheShippedPage_data() {
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<bool>("shipped");
    // clang-format off
    QTest::newRow("button") << false << true;
    QTest::newRow("F1") << true << true;
    QTest::newRow("no data folder") << false << false;
    // clang-format on
  }
  void HelpShowsTheShippedPage() {
    QFETCH(bool, by_key);
    QFETCH(bool, shipped);
    // Set but empty, the data folder is not looked in.
    if (!shipped) qputenv("QUORBEL_DATA_DIR", "");
    TestProgram program;
    TForm1& form = program.Form1;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (by_key) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    } else {
      QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    }
    qunsetenv("QUORBEL_DATA_DIR");
    if (!shipped) {
      QCOMPARE(program.runner.shown,
               QStringList{"QMessageBox: Cannot find the help file Quorbel.html."});
      QVERIFY(form.HelpForm == nullptr);
      return;
    }
    QVERIFY(program.runner.shown.isEmpty());
    QVERIFY(form.HelpForm != nullptr);
    QVERIFY(form.HelpForm->isVisible());
    QCOMPARE(form.HelpForm->source().fileName(), QStringLiteral("Quorbel.html"));
    QCOMPARE(form.HelpForm->documentTitle(), QStringLiteral("Quorbel Help"));
  }

  void AboutShowsTheVersionFromTheFirstShowing() {
    TestProgram program;
    QString version;
    program.runner.answer = [&](QDialog& dialog) {
      version = dialog.findChild<QLabel*>("Version")->text();
      return int(QDialog::Accepted);
    };
    QTest::mouseClick(program.Form1.BitBtn4, Qt::LeftButton);
    QCOMPARE(program.runner.shown, QStringList{"AboutBox"});
    QCOMPARE(version, QStringLiteral("Version 0.12"));
  }

 private:
  static QFileDialog& Files(QDialog& dialog) { return dynamic_cast<QFileDialog&>(dialog); }
  // Types `name` into a file dialog and confirms it through the dialog's own check (its
  // accept), which for a dialog of existing files would ask about a missing name in a box of
  // its own; so such a dialog is cancelled instead, and `*any_file` tells which it was.
  static std::function<int(QDialog&)> TypeAndConfirm(const QString& name, bool* any_file) {
    return [name, any_file](QDialog& dialog) {
      QFileDialog& files = Files(dialog);
      *any_file = files.fileMode() == QFileDialog::AnyFile;
      if (!*any_file) return int(QDialog::Rejected);
      files.selectFile(name);
      dialog.accept();  // QFileDialog's own, through the public slot
      return dialog.result();
    };
  }
  static void Touch(const QString& name) { QVERIFY(QFile(name).open(QIODevice::WriteOnly)); }
};

}  // namespace quorbel

QTEST_MAIN(quorbel::MainFilesTest)
#include "main_files_test.moc"
