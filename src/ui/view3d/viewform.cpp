#include "ui/view3d/viewform.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "calc/calc.h"
#include "core/layouts.h"
#include "core/tree_reader.h"
#include "platform/platform_error.h"
#include "scan/folder_scan.h"
#include "ui/pictures.h"
#include "ui/view3d/scenewidget.h"

namespace quorbel {

namespace {

// Keeps the first report of a read, as the status line has room for one.
class FirstReport : public Reporter {
 public:
  void ReportError(const std::string& Line1, const std::string& Line2, TButtonKind) override {
    if (!text.isEmpty()) return;
    text = QString::fromStdString(Line1);
    if (!Line2.empty()) text += QLatin1Char(' ') + QString::fromStdString(Line2);
  }
  QString text;
};

QStringList FormulaTexts(const TGenSettings& Settings) {
  return {QString::fromStdString(Settings.ScaleText), QString::fromStdString(Settings.TransXText),
          QString::fromStdString(Settings.TransYText), QString::fromStdString(Settings.TransZText)};
}

// Compiles the four texts; on the first that is not a formula says which, as a run does.
bool Compile(const QStringList& texts, FormulaSet& formulas, QString& why) {
  for (int k = 0; k < 4; ++k) {
    std::string text = texts.value(k).toStdString();
    bool ok = false;
    CompileExpr(formulas[static_cast<std::size_t>(k)], text, ok);
    if (!ok) {
      why = QStringLiteral("Function %1 is not correct.").arg(QLatin1String(FormulaName[k]));
      return false;
    }
  }
  return true;
}

ConeScene::Style StyleOf(const TGenSettings& Settings) {
  ConeScene::Style style;
  style.ColorLeaf = Settings.ColorLeaf;
  style.Red0 = Settings.Red0;
  style.Green0 = Settings.Green0;
  style.Blue0 = Settings.Blue0;
  style.Red1 = Settings.Red1;
  style.Green1 = Settings.Green1;
  style.Blue1 = Settings.Blue1;
  style.RotateSpeed = Settings.RotateSpeed;
  return style;
}

SceneWidget::Interaction InteractionOf(const TGenSettings& Settings) {
  SceneWidget::Interaction interaction;
  const bool toggle_click = Settings.ToggleEvent != "isOver";
  const bool rotate_click = Settings.RotateEvent != "isOver";
  interaction.CollapseOnClick = Settings.Dispose && toggle_click;
  interaction.CollapseOnOver = Settings.Dispose && !toggle_click;
  interaction.TurnOnClick = Settings.Rotate && rotate_click;
  interaction.TurnOnOver = Settings.Rotate && !rotate_click;
  return interaction;
}

}  // namespace

ViewWindow::ViewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ViewForm"));
  setWindowTitle(QStringLiteral("Quorbel 3D view"));
  setWindowIcon(QIcon(ProgramPicture(32)));
  resize(960, 680);

  auto* find_label = new QLabel(QStringLiteral("Find"), this);
  SearchBox = new QLineEdit(this);
  SearchBox->setObjectName(QStringLiteral("SearchBox"));
  SearchBox->setPlaceholderText(QStringLiteral("name of a directory or file; Enter flies to it"));
  SearchBox->setClearButtonEnabled(true);
  find_label->setBuddy(SearchBox);
  scene_ = new SceneWidget(this);
  scene_->setObjectName(QStringLiteral("Scene"));
  scene_->setMinimumSize(200, 150);
  StatusLine = new QLabel(this);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Over the picture's upper left corner, as the world's head-up display stands.
  HeadUpLine = new QLabel(scene_);
  HeadUpLine->setObjectName(QStringLiteral("HeadUpLine"));
  HeadUpLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  HeadUpLine->setStyleSheet(QStringLiteral(
      "QLabel { color: rgb(255, 255, 166); background: rgba(0, 0, 0, 110); padding: 3px 6px;"
      " font-weight: bold; }"));
  HeadUpLine->move(8, 8);
  HeadUpLine->hide();

  auto* search_row = new QHBoxLayout;
  search_row->addWidget(find_label);
  search_row->addWidget(SearchBox, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 4);
  layout->setSpacing(4);
  layout->addLayout(search_row);
  layout->addWidget(scene_, 1);
  layout->addWidget(StatusLine);

  formula_pause_.setSingleShot(true);
  formula_pause_.setInterval(kFormulaPauseMs);
  connect(&formula_pause_, &QTimer::timeout, this, &ViewWindow::ApplyFormulas);
  connect(SearchBox, &QLineEdit::returnPressed, this, &ViewWindow::Search);
  connect(SearchBox, &QLineEdit::textEdited, this, [this] { found_ = -1; });
  connect(scene_, &SceneWidget::PointedAt, this, &ViewWindow::ShowPointed);
  if (!scene_->Ready()) Report(scene_->Problem());
}

ViewWindow::~ViewWindow() = default;

QString ViewWindow::HeadUpText() const {
  return HeadUpLine->isHidden() ? QString() : HeadUpLine->text();
}
QString ViewWindow::StatusText() const { return StatusLine->text(); }

void ViewWindow::Report(const QString& text) { StatusLine->setText(text); }

bool ViewWindow::ShowDescription(const TGenSettings& Settings) {
  auto tree = std::make_unique<TreeModel>();
  FirstReport reporter;
  try {
    if (!ReadTreeFile(Settings.InputName, *tree, reporter)) {
      Report(reporter.text);
      return false;
    }
  } catch (const PlatformError& failure) {
    Report(QString::fromStdString(failure.what()));
    return false;
  }
  const QString name = QString::fromStdString(Settings.InputName).replace('\\', '/');
  return ShowTree(std::move(tree), Settings, QFileInfo(name).absoluteFilePath());
}

bool ViewWindow::ShowFolder(const QString& dir, TGenSettings Settings) {
  ApplyLayout(FolderLayout(), Settings);
  auto tree = std::make_unique<TreeModel>();
  FirstReport reporter;
  try {
    ScanOptions options;
    options.dir = dir.toStdString();
    if (!ReadTreeText(ScanToDescription(options).description, *tree, reporter)) {
      Report(reporter.text);
      return false;
    }
  } catch (const PlatformError& failure) {
    Report(QString::fromStdString(failure.what()));
    return false;
  }
  return ShowTree(std::move(tree), Settings, QFileInfo(dir).absoluteFilePath() + QLatin1Char('/'));
}

bool ViewWindow::ShowPath(const QString& path, const TGenSettings& Settings) {
  if (QFileInfo(path).isDir()) return ShowFolder(path, Settings);
  TGenSettings settings = Settings;
  settings.InputName = path.toStdString();
  return ShowDescription(settings);
}

bool ViewWindow::ShowTree(std::unique_ptr<TreeModel> tree, const TGenSettings& Settings,
                          const QString& source) {
  const QStringList texts = FormulaTexts(Settings);
  FormulaSet formulas{};
  QString why;
  if (!Compile(texts, formulas, why)) {
    Report(why);
    return false;
  }
  ConeScene& scene = scene_->Scene();
  const bool same =
      source == source_ && static_cast<std::int32_t>(tree->NodeCount()) == scene.Count();
  try {
    scene.SetTree(std::move(tree), formulas, StyleOf(Settings), same);
  } catch (const PlatformError& failure) {
    Report(QString::fromStdString(failure.what()));
    return false;
  }
  formula_pause_.stop();
  formulas_ = texts;
  source_ = source;
  size_unit_ = QString::fromStdString(Settings.SizeUnit);
  found_ = -1;
  scene_->SetInteraction(InteractionOf(Settings));
  scene_->SetLinesShown(Settings.Connections);
  scene_->SceneChanged();
  if (!same) scene_->FitAll();
  ShowPointed(-1);
  std::int32_t directories = 0;
  for (std::int32_t i = 0; i < scene.Count(); ++i) directories += scene.IsDirectory(i) ? 1 : 0;
  Report(QStringLiteral("%1: %2 directories, %3 files")
             .arg(QFileInfo(source).fileName().isEmpty() ? QFileInfo(source.chopped(1)).fileName()
                                                         : QFileInfo(source).fileName())
             .arg(directories)
             .arg(scene.Count() - directories));
  return true;
}

void ViewWindow::EditFormulas(const QStringList& texts) {
  formulas_ = texts;
  formula_pause_.start();
}

void ViewWindow::ApplyFormulas() {
  formula_pause_.stop();
  // Without a tree the formulas wait for the next one.
  if (scene_->Scene().Tree() == nullptr) return;
  FormulaSet formulas{};
  QString why;
  if (!Compile(formulas_, formulas, why)) {
    Report(why);
    return;
  }
  try {
    scene_->Scene().LayOut(formulas);
  } catch (const PlatformError& failure) {
    Report(QString::fromStdString(failure.what()));
    return;
  }
  scene_->SceneChanged();
  Report(QStringLiteral("Laid out with the formulas as edited."));
}

void ViewWindow::Search() {
  ConeScene& scene = scene_->Scene();
  const std::int32_t i = scene.Find(SearchBox->text(), found_);
  if (i < 0) {
    Report(QStringLiteral("No directory or file is called \"%1\".").arg(SearchBox->text()));
    return;
  }
  found_ = i;
  if (scene.Hidden(i)) {
    scene.Reveal(i);
    scene_->SceneChanged();
  }
  scene_->FlyTo(i);
  ShowPointed(i);
  Report(QStringLiteral("Found %1.").arg(scene.HeadUpText(i, size_unit_)));
}

void ViewWindow::ShowPointed(std::int32_t i) {
  if (i < 0 || i >= scene_->Scene().Count()) {
    HeadUpLine->hide();
    return;
  }
  HeadUpLine->setText(scene_->Scene().HeadUpText(i, size_unit_));
  HeadUpLine->adjustSize();
  HeadUpLine->show();
  HeadUpLine->raise();
}

}  // namespace quorbel
