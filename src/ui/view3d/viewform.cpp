/*
 * Runs the window that draws a directory tree as a 3D picture beside a list of its contents. Trees
 * come from a folder scan, an export or a description file, and each route ends in ShowTree, which
 * compiles the formulas, hands the tree to the scene and resets the navigation. whole_ keeps the
 * full tree, and path_ holds indices into it from the real root down to the directory shown.
 * Scene, list and labels instead count nodes within the shown tree, and Absolute turns such a
 * number into one of whole_. Stepping in, up or back changes path_ and calls ShowRoot, which puts
 * a copy of that subtree into the scene. The list model reads the scene's nodes, so it is detached
 * before the scene takes another tree.
 */
#include "ui/view3d/viewform.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/subtree.h"
#include "layout/formulas.h"
#include "layout/layout.h"
#include "layout/layouts.h"
#include "platform/platform_error.h"
#include "reader/tree_reader.h"
#include "scan/folder_scan.h"
#include "ui/pictures.h"
#include "ui/view3d/labellayer.h"
#include "ui/view3d/nodetext.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/sharebardelegate.h"
#include "ui/view3d/treelistmodel.h"

namespace quorbel {

namespace {

// Keeps the first report of a read, as the status line has room for one.
class FirstReport : public Reporter {
 public:
  // Joins the two lines with a space and ignores the button kind. The callers look at `text` only
  // after a read has returned false, so a report made during a successful read is not shown.
  void ReportError(const std::string& Line1, const std::string& Line2, TButtonKind) override {
    if (!text.isEmpty()) return;
    text = QString::fromStdString(Line1);
    if (!Line2.empty()) text += QLatin1Char(' ') + QString::fromStdString(Line2);
  }
  QString text;
};

// `layout`, or when none is named the layout of a scanned tree.
QString OrFolderLayout(const QString& layout) {
  if (!layout.isEmpty()) return layout;
  const std::string_view name = FolderLayout().Name;
  // A string_view need not end in a zero byte, so the length goes along with the pointer.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The four formulas of `Settings` as the window's boxes hold them.
QStringList FormulaBoxTexts(const TGenSettings& Settings) {
  QStringList texts;
  for (const std::string_view text : FormulaTextsOf(Settings)) {
    texts << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  return texts;
}

// Compiles the four texts; on the first that is not a formula says which, as a run does.
bool Compile(const QStringList& texts, FormulaSet& formulas, QString& why) {
  std::array<std::string, 4> bytes;
  // `views` only points into `bytes`, so `bytes` has to stay alive and unchanged until
  // CompileFormulas returns.
  FormulaTexts views;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    // value() gives an empty string past the end of the list, so a list of fewer than four texts
    // is compiled with empty ones and not read out of bounds.
    bytes[k] = texts.value(static_cast<qsizetype>(k)).toStdString();
    views[k] = bytes[k];
  }
  const std::array<bool, 4> compiled = CompileFormulas(views, formulas);
  for (std::size_t k = 0; k < compiled.size(); ++k) {
    if (!compiled[k]) {
      why = QString::fromStdString(FaultyFormulaText(k));
      return false;
    }
  }
  return true;
}

// With `by_kind` (real names, of a folder or an export), files not coloured by size are
// coloured by kind; a description's are drawn as its world draws them.
ConeScene::Style StyleOf(const TGenSettings& Settings, bool by_kind) {
  ConeScene::Style style;
  style.ColorLeaf = Settings.ColorLeaf;
  style.LogColor = Settings.LogColor;
  style.ByKind = by_kind && !Settings.ColorLeaf;
  style.Red0 = Settings.Red0;
  style.Green0 = Settings.Green0;
  style.Blue0 = Settings.Blue0;
  style.Red1 = Settings.Red1;
  style.Green1 = Settings.Green1;
  style.Blue1 = Settings.Blue1;
  style.RotateSpeed = Settings.RotateSpeed;
  style.TextDecimals = Settings.Precision;
  return style;
}

// Any event name other than "isOver" counts as a click. With Dispose set, exactly one of the two
// collapse flags is true, and without it neither is; Rotate governs the two turn flags in the same
// way. Dispose with ToggleEvent "isOver" gives CollapseOnOver alone.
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

// Counts with thousands apart, whatever the desktop's language: "6,508".
QString Count(std::uint64_t n) { return QLocale(QLocale::English).toString(qulonglong{n}); }

// What the status line adds when the layout left nodes out because a float cannot hold their
// numbers (see ConeScene::BeyondFloatRange): which functions, and how many nodes; empty if none.
QString LeftOutText(const ConeScene& scene) {
  if (scene.LeftOut() == 0) return {};
  QStringList functions;
  // Bit k of the mask stands for formula k: a mask of 5 (binary 101) names formulas 0 and 2, which
  // the text below joins as "X and Z give". Three names come out as "X, Y and Z give".
  for (int k = 0; k < 4; ++k) {
    if ((scene.BeyondFloatRange() & (1u << k)) != 0) functions << QString::fromLatin1(FormulaName[k]);
  }
  const QString which =
      functions.size() == 1
          ? functions[0] + QStringLiteral(" gives")
          : QStringLiteral("%1 and %2 give")
                .arg(functions.mid(0, functions.size() - 1).join(QStringLiteral(", ")),
                     functions.back());
  // Short, to fit the status line beside what it adds to; the command line says it in full.
  return QStringLiteral("; %1 of %2 nodes not drawn: %3 numbers beyond a float's range")
      .arg(scene.LeftOut())
      .arg(scene.Count())
      .arg(which);
}

}  // namespace

// Builds the widgets first, then the layouts, the dock and the tab order, and connects signals
// last, since the connections need the objects and the list's selection model to exist.
ViewWindow::ViewWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
  setObjectName(QStringLiteral("ViewForm"));
  setWindowTitle(QStringLiteral("Quorbel 3D view"));
  setWindowIcon(QIcon(ProgramPicture(32)));
  resize(1180, 720);

  auto* central = new QWidget(this);
  setCentralWidget(central);

  crumbs_ = new QWidget(central);
  crumbs_->setObjectName(QStringLiteral("Breadcrumbs"));
  crumb_row_ = new QHBoxLayout(crumbs_);
  crumb_row_->setContentsMargins(0, 0, 0, 0);
  crumb_row_->setSpacing(0);
  auto* find_label = new QLabel(QStringLiteral("&Find"), central);
  SearchBox = new QLineEdit(central);
  SearchBox->setObjectName(QStringLiteral("SearchBox"));
  SearchBox->setPlaceholderText(QStringLiteral("name of a directory or file; Enter flies to it"));
  SearchBox->setClearButtonEnabled(true);
  SearchBox->setMaximumWidth(360);
  ColorBox = new QComboBox(central);
  ColorBox->setObjectName(QStringLiteral("ColorBox"));
  ColorBox->addItems({QStringLiteral("Files by kind"), QStringLiteral("Files coloured by size"),
                      QStringLiteral("Files coloured by size (log)")});
  ColorBox->setToolTip(
      QStringLiteral("Files in one colour, or from the start colour (smallest) to the end colour "
                     "(largest), in proportion to the size or to its logarithm"));
  find_label->setBuddy(SearchBox);

  scene_ = new SceneWidget(central);
  scene_->setObjectName(QStringLiteral("Scene"));
  scene_->setMinimumSize(200, 150);
  labels_ = new LabelLayer(scene_);
  // Over the picture's upper left corner, as the world's head-up display stands.
  HeadUpLine = new QLabel(scene_);
  HeadUpLine->setObjectName(QStringLiteral("HeadUpLine"));
  // The label lies on top of the scene, so without this the mouse could not point at or click the
  // shapes beneath it.
  HeadUpLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  HeadUpLine->setStyleSheet(QStringLiteral(
      "QLabel { color: rgb(255, 255, 166); background: rgba(0, 0, 0, 110); padding: 3px 6px;"
      " font-weight: bold; }"));
  HeadUpLine->move(8, 8);
  HeadUpLine->hide();
  // Names on the picture keep off the head-up line's corner, wherever they would stand.
  labels_->ReserveArea(QRectF(0, 0, 420, 36));

  DetailsLine = new QLabel(central);
  DetailsLine->setObjectName(QStringLiteral("DetailsLine"));
  DetailsLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A path forty folders deep is cut off at the window's edge rather than widening it.
  DetailsLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusLine = new QLabel(central);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  limit_label_ = new QLabel(QStringLiteral("&Entries"), central);
  LimitBox = new QSpinBox(central);
  LimitBox->setObjectName(QStringLiteral("LimitBox"));
  LimitBox->setRange(0, 100000000);
  LimitBox->setSingleStep(10000);
  // The special text stands in for the minimum, 0, which is also what ShowFolder passes on when it
  // is given a negative limit.
  LimitBox->setSpecialValueText(QStringLiteral("all"));
  LimitBox->setValue(kFolderMaxNodes);
  LimitBox->setToolTip(QStringLiteral("Entries of the folder to show; the rest are folded"));
  limit_label_->setBuddy(LimitBox);
  RescanButton = new QPushButton(QStringLiteral("&Scan again"), central);
  RescanButton->setObjectName(QStringLiteral("RescanButton"));
  StopButton = new QPushButton(QStringLiteral("S&top"), central);
  StopButton->setObjectName(QStringLiteral("StopButton"));
  StopButton->setToolTip(QStringLiteral("Stop scanning and show what has been read"));
  StopButton->setVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(limit_label_), static_cast<QWidget*>(LimitBox),
                     static_cast<QWidget*>(RescanButton)}) {
    w->setVisible(false);
  }

  auto* top_row = new QHBoxLayout;
  top_row->addWidget(crumbs_, 1);
  top_row->addWidget(ColorBox);
  top_row->addWidget(find_label);
  top_row->addWidget(SearchBox, 1);
  auto* status_row = new QHBoxLayout;
  status_row->addWidget(StatusLine, 1);
  status_row->addWidget(limit_label_);
  status_row->addWidget(LimitBox);
  status_row->addWidget(RescanButton);
  status_row->addWidget(StopButton);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 4);
  layout->setSpacing(4);
  layout->addLayout(top_row);
  layout->addWidget(scene_, 1);
  layout->addWidget(DetailsLine);
  layout->addLayout(status_row);

  list_model_ = new TreeListModel(this);
  // The model asks these for each node by its number in the shown tree. The answers live in
  // not_read_ and counted_elsewhere_, which can change without the model knowing; that is why the
  // Mark methods repaint the list themselves.
  list_model_->SetNotRead([this](std::int32_t i) { return NotRead(i); });
  list_model_->SetCountedElsewhere([this](std::int32_t i) { return CountedElsewhere(i); });
  List = new QTreeView;
  List->setObjectName(QStringLiteral("List"));
  List->setModel(list_model_);
  List->setUniformRowHeights(true);
  // A double click reaches Enter through the activated signal below; if it also unfolded the row,
  // one gesture would do two things.
  List->setExpandsOnDoubleClick(false);
  List->setAllColumnsShowFocus(true);
  List->setContextMenuPolicy(Qt::CustomContextMenu);
  // A view does not take ownership of its delegate, so the delegate gets List as its parent and is
  // deleted with it.
  List->setItemDelegateForColumn(TreeListModel::kShare, new ShareBarDelegate(List));
  List->header()->setStretchLastSection(false);
  List->header()->setSectionResizeMode(TreeListModel::kName, QHeaderView::Stretch);
  List->header()->resizeSection(TreeListModel::kSize, 80);
  List->header()->resizeSection(TreeListModel::kShare, 90);
  List->header()->resizeSection(TreeListModel::kEntries, 70);
  ListDock = new QDockWidget(QStringLiteral("Contents"), this);
  ListDock->setObjectName(QStringLiteral("ListDock"));
  ListDock->setWidget(List);
  ListDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                        QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::LeftDockWidgetArea, ListDock);
  resizeDocks({ListDock}, {400}, Qt::Horizontal);

  // Picture, list, Find: in that order by Tab.
  setTabOrder(scene_, List);
  setTabOrder(List, SearchBox);
  setTabOrder(SearchBox, ColorBox);
  setTabOrder(SearchBox, LimitBox);
  setTabOrder(LimitBox, RescanButton);

  // These shortcuts have the default context, the whole window, so they work whichever of its
  // widgets has the focus. A line edit claims Backspace for itself, so typing in SearchBox still
  // deletes a character and does not step back.
  const auto shortcut = [this](const QKeySequence& keys, auto slot) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
  };
  shortcut(QKeySequence::Find, [this] {
    SearchBox->setFocus(Qt::ShortcutFocusReason);
    SearchBox->selectAll();
  });
  shortcut(QKeySequence(Qt::Key_Backspace), [this] { Back(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { Back(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_Up), [this] { Up(); });
  auto* leave_find = new QShortcut(QKeySequence(Qt::Key_Escape), SearchBox);
  // Limits Escape to the moments when SearchBox itself has the focus.
  leave_find->setContext(Qt::WidgetShortcut);
  connect(leave_find, &QShortcut::activated, this,
          [this] { scene_->setFocus(Qt::ShortcutFocusReason); });

  // Each edit restarts this single-shot timer, so a burst of typing leads to one layout,
  // kFormulaPauseMs after the last change.
  formula_pause_.setSingleShot(true);
  formula_pause_.setInterval(kFormulaPauseMs);
  connect(&formula_pause_, &QTimer::timeout, this, &ViewWindow::ApplyFormulas);
  connect(SearchBox, &QLineEdit::returnPressed, this, &ViewWindow::Search);
  // Editing the text forgets the last hit, so the next Enter searches from the start. textEdited
  // reports only what the user types, not text set by code.
  connect(SearchBox, &QLineEdit::textEdited, this, [this] { found_ = -1; });
  connect(scene_, &SceneWidget::PointedAt, this, &ViewWindow::ShowPointed);
  connect(scene_, &SceneWidget::Clicked, this, [this](std::int32_t i) {
    if (i >= 0) Select(i);
  });
  connect(scene_, &SceneWidget::DoubleClicked, this, &ViewWindow::Enter);
  connect(scene_, &SceneWidget::ContextMenuAsked, this, &ViewWindow::ShowContextMenu);
  connect(scene_, &SceneWidget::NodeChanged, this, [this] { UpdateDetails(); });
  // setModel gives the view a new selection model, so this connection has to come after it; one
  // made earlier would listen to an object the view no longer uses.
  connect(List->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { ListCurrentChanged(index); });
  connect(List, &QTreeView::activated, this,
          [this](const QModelIndex& index) { Enter(TreeListModel::NodeOf(index)); });
  connect(List, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    const std::int32_t i = TreeListModel::NodeOf(List->indexAt(at));
    if (i >= 0) ShowContextMenu(i, List->viewport()->mapToGlobal(at));
  });
  connect(RescanButton, &QPushButton::clicked, this, &ViewWindow::Rescan);
  // activated fires only for a choice the user makes, so the setCurrentIndex in ShowTree does not
  // come back here as a colour change.
  connect(ColorBox, &QComboBox::activated, this, &ViewWindow::ColorChosen);
  // Only raises the flag. The running scan holds its address and ends by itself, after which
  // ShowFolder goes on with what was read.
  connect(StopButton, &QPushButton::clicked, this, [this] { stop_scan_ = true; });
  if (!scene_->Ready()) Report(scene_->Problem());
}

ViewWindow::~ViewWindow() {
  // The list reads the scene's nodes: it lets go of them before the scene goes.
  list_model_->SetScene(nullptr);
}

// The window can be closed in the middle of a scan, because the scan processes events. Raising the
// flag makes that scan end early instead of reading on for a closed window.
void ViewWindow::closeEvent(QCloseEvent* event) {
  stop_scan_ = true;
  QMainWindow::closeEvent(event);
}

void ViewWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Arrows, Home and +/- work on the picture at once.
  scene_->setFocus(Qt::ActiveWindowFocusReason);
}

// isHidden tells whether the label itself was hidden. isVisible would also be false while the
// window is not on screen, and the text would then be lost to the caller.
QString ViewWindow::HeadUpText() const {
  return HeadUpLine->isHidden() ? QString() : HeadUpLine->text();
}
QString ViewWindow::StatusText() const { return StatusLine->text(); }
QString ViewWindow::DetailsText() const { return DetailsLine->text(); }

void ViewWindow::Report(const QString& text) {
  StatusLine->setText(text);
  StatusLine->setToolTip(text);  // whole, where the line is too narrow for it
}

// Reads the tree into a new model and leaves the present one alone until ShowTree takes over, so a
// file that cannot be read changes only the status line.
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
  // Has to be set before ShowTree, which builds the scene's style from it. A description's files
  // are not coloured by kind.
  kinds_ = false;
  if (!ShowTree(std::move(tree), Settings, QFileInfo(name).absoluteFilePath())) return false;
  ShowFolderControls(QString());
  return true;
}

// Scans on the calling thread and keeps the window alive by processing events from the progress
// callback. `Settings` is a copy: the layout is written into it, and the result is kept for
// Rescan.
bool ViewWindow::ShowFolder(const QString& dir, TGenSettings Settings, int max_nodes,
                            const QString& layout) {
  if (!UseLayout(OrFolderLayout(layout), Settings)) return false;
  // Events are processed during the scan, so this method can be called again before the first call
  // is done; the second call is turned away.
  if (scanning_) return false;
  auto tree = std::make_unique<TreeModel>();
  FirstReport reporter;
  ScanOutput scanned;
  // The scan tells how far it is and can be stopped; the window stays live meanwhile, all but
  // what would start another scan.
  scanning_ = true;
  // Cleared for every scan, since the Stop button or a closed window may have left it raised.
  stop_scan_ = false;
  LimitBox->setEnabled(false);
  RescanButton->setEnabled(false);
  StopButton->setVisible(true);
  // The destructor restores the controls on every way out: a failed read, an exception, a tree
  // that cannot be shown, or success.
  struct Done {
    ViewWindow* form;
    ~Done() {
      form->scanning_ = false;
      form->LimitBox->setEnabled(true);
      form->RescanButton->setEnabled(true);
      form->StopButton->setVisible(false);
    }
  } done{this};
  try {
    ScanOptions options;
    options.dir = dir.toStdString();
    options.max_nodes = static_cast<std::uint64_t>(std::max(0, max_nodes));
    options.walk.stop = &stop_scan_;
    options.walk.on_progress = [this](std::uint64_t entries, const std::string& folder) {
      // Both texts go into one arg() call. With two calls, a folder name holding "%1" or "%2"
      // could be taken for a place to fill in.
      Report(QStringLiteral("Scanning: %1 entries read; %2")
                 .arg(Count(entries), QString::fromStdString(folder)));
      // Lets the window repaint and the Stop button be pressed; without it stop_scan_ could not
      // change while the scan runs.
      QApplication::processEvents();
    };
    Report(QStringLiteral("Scanning %1 ...").arg(dir));
    QApplication::processEvents();
    scanned = ScanToDescription(options);
    if (!ReadTreeText(std::move(scanned.description), *tree, reporter)) {
      Report(reporter.text);
      return false;
    }
  } catch (const PlatformError& failure) {
    Report(QString::fromStdString(failure.what()));
    return false;
  }
  const QString folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
  // The trailing slash marks the source as a folder. ShowTree sees the empty file name it gives
  // and cuts the slash off to find the name: "/srv/data/" is reported as "data".
  const QString source = folder + QLatin1Char('/');
  kinds_ = true;
  if (!ShowTree(std::move(tree), Settings, source)) return false;
  // Both marks come after ShowTree, which clears the two lists and returns to the real root, the
  // only level at which NodesAt looks paths up.
  MarkNotRead(scanned.unread);
  MarkCountedElsewhere(scanned.counted_elsewhere);
  ShowFolderControls(folder);
  folder_settings_ = Settings;
  folder_layout_ = OrFolderLayout(layout);
  LimitBox->setValue(max_nodes);
  if (scanned.stats.folded_entries > 0) {
    // Of 6,508 entries with 1,508 folded, the line adds "5,000 of 6,508 entries shown; 1,508
    // folded". It is appended to the text ShowTree has just reported, so the counts of directories
    // and files stay in front.
    const std::uint64_t shown = scanned.entries - scanned.stats.folded_entries;
    Report(StatusText() +
           QStringLiteral("; %1 of %2 entries shown; %3 folded")
               .arg(Count(shown), Count(scanned.entries), Count(scanned.stats.folded_entries)));
  }
  if (scanned.stopped) {
    Report(StatusText() +
           QStringLiteral("; the scan was stopped after %1 entries").arg(Count(scanned.entries)));
  }
  return true;
}

// folder_ does more than show the controls: when it is empty, Rescan and the context menu do
// nothing, and PathOf builds paths from the tree's names alone.
void ViewWindow::ShowFolderControls(const QString& folder) {
  folder_ = folder;
  for (QWidget* w : {static_cast<QWidget*>(limit_label_), static_cast<QWidget*>(LimitBox),
                     static_cast<QWidget*>(RescanButton)}) {
    w->setVisible(!folder.isEmpty());
  }
}

void ViewWindow::Rescan() {
  if (folder_.isEmpty()) return;
  // A copy, because ShowFolder takes the folder by reference and assigns folder_ before it
  // returns.
  const QString folder = folder_;
  ShowFolder(folder, folder_settings_, LimitBox->value(), folder_layout_);
}

// Follows the same route as ShowFolder but passes neither a stop flag nor a progress callback, so
// the window does not respond until the export is read. It leaves folder_ empty, so its nodes get
// no context menu and the tree cannot be scanned again from here.
bool ViewWindow::ShowExport(const QString& file, TGenSettings Settings, int max_nodes,
                            const QString& layout) {
  if (!UseLayout(OrFolderLayout(layout), Settings)) return false;
  auto tree = std::make_unique<TreeModel>();
  FirstReport reporter;
  try {
    ScanOptions options;
    options.export_file = file.toStdString();
    options.max_nodes = static_cast<std::uint64_t>(std::max(0, max_nodes));
    if (!ReadTreeText(ScanToDescription(options).description, *tree, reporter)) {
      Report(reporter.text);
      return false;
    }
  } catch (const PlatformError& failure) {
    Report(QString::fromStdString(failure.what()));
    return false;
  }
  kinds_ = true;
  if (!ShowTree(std::move(tree), Settings, QFileInfo(file).absoluteFilePath())) return false;
  ShowFolderControls(QString());
  return true;
}

// The directory test comes first, so a folder called "old.json" is scanned and not read as an
// export. Whatever is neither a folder nor a .json file is read as a description.
bool ViewWindow::ShowPath(const QString& path, const TGenSettings& Settings, int max_nodes,
                          const QString& layout) {
  if (QFileInfo(path).isDir()) return ShowFolder(path, Settings, max_nodes, layout);
  if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
    return ShowExport(path, Settings, max_nodes, layout);
  }
  TGenSettings settings = Settings;
  settings.InputName = path.toStdString();
  // With no layout named, a description keeps the formulas of its settings, whereas a folder or an
  // export falls back on the layout of a scanned tree.
  if (!layout.isEmpty() && !UseLayout(layout, settings)) return false;
  return ShowDescription(settings);
}

// Writes the named layout into `Settings`. An unknown name leaves them untouched and reports the
// names there are.
bool ViewWindow::UseLayout(const QString& name, TGenSettings& Settings) {
  const NamedLayout* named = FindLayout(name.toStdString());
  if (named == nullptr) {
    Report(QStringLiteral("There is no layout \"%1\"; there are %2.")
               .arg(name, QString::fromStdString(LayoutNames(", ", " and "))));
    return false;
  }
  ApplyLayout(*named, Settings);
  return true;
}

// All that can fail, compiling and SetTree, comes before the members are changed, so on failure
// the window keeps its source, path, history and formulas.
bool ViewWindow::ShowTree(std::unique_ptr<TreeModel> tree, const TGenSettings& Settings,
                          const QString& source) {
  const QStringList texts = FormulaBoxTexts(Settings);
  FormulaSet formulas{};
  QString why;
  if (!Compile(texts, formulas, why)) {
    Report(why);
    return false;
  }
  // Showing the same source again, from its real root and with as many nodes as before, keeps the
  // camera and the selection. If one node was added, the numbers may mean other nodes, so the view
  // starts anew.
  ConeScene& scene = scene_->Scene();
  // A tree shown from a directory of its own starts afresh from the real root.
  const bool same = source == source_ && path_.size() == 1 &&
                    static_cast<std::int32_t>(tree->NodeCount()) == scene.Count();
  std::shared_ptr<const TreeModel> whole = std::move(tree);
  list_model_->SetScene(nullptr);
  try {
    scene.SetTree(whole, formulas, StyleOf(Settings, kinds_), same);
  } catch (const PlatformError& failure) {
    // The list was detached above and has to be given the scene again here, or it would stay empty
    // after a failure.
    list_model_->SetScene(&scene);
    Report(QString::fromStdString(failure.what()));
    return false;
  }
  whole_ = std::move(whole);
  not_read_.clear();
  counted_elsewhere_.clear();
  // Index 0 is the root of whole_, so a fresh path is the root alone. The history goes too, as its
  // steps hold indices into the tree before.
  path_ = {0};
  history_.clear();
  // Drops a pending edit, which would otherwise lay the new tree out once more shortly after it
  // appears.
  formula_pause_.stop();
  formulas_ = texts;
  compiled_ = formulas;
  style_ = StyleOf(Settings, kinds_);
  source_ = source;
  size_unit_ = QString::fromStdString(Settings.SizeUnit);
  found_ = -1;
  scene_->SetInteraction(InteractionOf(Settings));
  scene_->SetLinesShown(Settings.Connections);
  const NamedLayout* layout = LayoutOf(Settings);
  sized_ = layout != nullptr && layout->Name == "sized";
  const bool was_by_bytes = by_bytes_;
  by_bytes_ = layout != nullptr && layout->Name == "bytes";
  // The box's three rows in order: 0 is not by size, 1 by size, 2 by its logarithm. ColorChosen
  // reads the choice back by the same numbers.
  ColorBox->setCurrentIndex(!Settings.ColorLeaf ? 0 : Settings.LogColor ? 2 : 1);
  UpdateLegend();
  scene_->SetFramedShare(layout != nullptr ? layout->FramedShare : 0);
  scene_->SceneChanged();
  if (!same) {
    // The first view looks as the layout's world does; otherwise from where the user last
    // turned the camera.
    if (by_bytes_ || was_by_bytes) {
      ViewAngles(layout, scene_->Camera().Yaw, scene_->Camera().Pitch);
    }
    scene_->FitAll();
  }
  list_model_->SetScene(&scene);
  List->expand(list_model_->index(0, 0));
  if (!same || selected_ >= scene.Count()) selected_ = -1;
  Select(selected_);
  UpdateBreadcrumbs();
  ShowPointed(-1);
  scene_->PointAgain();
  std::int32_t directories = 0;
  for (std::int32_t i = 0; i < scene.Count(); ++i) directories += scene.IsDirectory(i) ? 1 : 0;
  Report(QStringLiteral("%1: %2 directories, %3 files")
             .arg(QFileInfo(source).fileName().isEmpty() ? QFileInfo(source.chopped(1)).fileName()
                                                         : QFileInfo(source).fileName())
             .arg(directories)
             .arg(scene.Count() - directories) +
         LeftOutText(scene));
  return true;
}

// Has to run after style_, sized_ or by_bytes_ change, as the legend is a copy of them. Colour
// parts are cut to whole numbers, so 127.9 becomes 127.
void ViewWindow::UpdateLegend() {
  LabelLayer::Legend legend;
  legend.sized = sized_;
  legend.by_bytes = by_bytes_;
  legend.color_leaf = style_.ColorLeaf;
  legend.by_kind = style_.ByKind && !style_.ColorLeaf;
  legend.log_colors = style_.LogColor;
  const auto color = [](double r, double g, double b) {
    return QColor::fromRgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
  };
  legend.start = color(style_.Red0, style_.Green0, style_.Blue0);
  legend.end = color(style_.Red1, style_.Green1, style_.Blue1);
  labels_->SetLegend(legend);
}

// ByKind also needs kinds_, so choosing the first row for a description's tree gives neither
// colouring by size nor by kind. The change goes into style_ so that ShowRoot uses it for the next
// directory too.
void ViewWindow::ColorChosen(int choice) {
  style_.ColorLeaf = choice > 0;
  style_.LogColor = choice == 2;
  style_.ByKind = kinds_ && choice == 0;
  scene_->Scene().SetStyle(style_);
  scene_->SceneChanged();
  UpdateLegend();
}

// Keeps the raw texts, right or wrong. compiled_ changes only once they compile and lay out, so a
// directory entered while a formula is half typed is drawn with the last good set.
void ViewWindow::EditFormulas(const QStringList& texts) {
  formulas_ = texts;
  formula_pause_.start();
}

void ViewWindow::ApplyFormulas() {
  // For a call that does not come from the timer: the pending run would only repeat this one.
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
  // Reached only when LayOut has not thrown, so compiled_ is a set that has laid out a tree.
  compiled_ = formulas;
  scene_->SceneChanged();
  Report(QStringLiteral("Laid out with the formulas as edited") + LeftOutText(scene_->Scene()) +
         QLatin1Char('.'));
}

// Passes the last hit to Find, so pressing Enter again with the same text goes on from there.
// ShowTree, ShowRoot and an edit of the text reset it to -1. Only the shown tree is searched, not
// all of whole_.
void ViewWindow::Search() {
  ConeScene& scene = scene_->Scene();
  const std::int32_t i = scene.Find(SearchBox->text(), found_);
  if (i < 0) {
    Report(QStringLiteral("No directory or file is called \"%1\".").arg(SearchBox->text()));
    return;
  }
  found_ = i;
  Select(i, true);
  ShowPointed(i);
  Report(QStringLiteral("Found %1.").arg(scene.HeadUpText(i, size_unit_)));
}

// The one place where scene labels, list and details line agree on a selection. A number beyond
// the tree becomes -1, which means nothing is selected. `fly` also moves the camera and is left
// false for clicks in the picture, where the node is already in view.
void ViewWindow::Select(std::int32_t i, bool fly) {
  ConeScene& scene = scene_->Scene();
  if (i >= scene.Count()) i = -1;
  selected_ = i;
  if (fly && i >= 0) {
    // A node inside a collapsed directory has to be uncovered, and the scene told so, before the
    // camera flies to it.
    if (scene.Hidden(i)) {
      scene.Reveal(i);
      scene_->SceneChanged();
    }
    scene_->FlyTo(i);
  }
  labels_->SetSelected(i);
  // Moving the list's current row emits currentChanged, which would come back through
  // ListCurrentChanged and fly the camera. The flag stops that; it is already up when the list
  // itself started the selection, so the list is then left as it is.
  if (!selecting_) {
    selecting_ = true;
    const QModelIndex row = list_model_->IndexOf(i);
    if (row.isValid()) {
      List->setCurrentIndex(row);
      List->scrollTo(row);
    } else {
      List->selectionModel()->clearSelection();
    }
    selecting_ = false;
  }
  UpdateDetails();
}

void ViewWindow::ListCurrentChanged(const QModelIndex& index) {
  if (selecting_) return;
  selecting_ = true;
  Select(TreeListModel::NodeOf(index), true);
  selecting_ = false;
}

// Steps into a directory, which may lie several levels below the one shown. The root, number 0, is
// already shown, and files or other nodes that cannot be expanded are ignored.
void ViewWindow::Enter(std::int32_t i) {
  const ConeScene& scene = scene_->Scene();
  if (i <= 0 || i >= scene.Count() || !scene.Expandable(i)) return;
  history_.push_back({path_, scene_->Camera()});
  std::vector<std::int32_t> below;
  // Climbs from `i` to just below the root, so the numbers come deepest first and are appended in
  // reverse. If 7 lies in 3 and 3 in the root, path_ gains Absolute(3), then Absolute(7). This has
  // to be done before path_ changes, as the numbers belong to the tree still shown.
  for (std::int32_t p = i; p > 0; p = scene.Parent(p)) below.push_back(Absolute(p));
  path_.insert(path_.end(), below.rbegin(), below.rend());
  ShowRoot(nullptr);
}

bool ViewWindow::Up() {
  if (path_.size() <= 1) return false;
  // The last index of path_ is size - 1, so its parent is at size - 2: from a path of three levels
  // this goes to depth 1.
  GoTo(static_cast<int>(path_.size()) - 2);
  return true;
}

// Goes to an outer level, where depth 0 is the real root. With path_ {0, 5, 9}, depth 1 leads to
// {0, 5}, while depth 2 is the level shown and does nothing.
void ViewWindow::GoTo(int depth) {
  if (depth < 0 || static_cast<std::size_t>(depth) + 1 >= path_.size()) return;
  const std::vector<std::int32_t> level(path_.begin(), path_.begin() + depth + 1);
  // A level shown before comes back as it was left, as Backspace brings it back.
  std::optional<OrbitCamera> camera;
  // Searches from the newest step back, so the camera found is the one last used at that level. It
  // is copied, because the push_back below may move the history's elements and leave a pointer
  // into them dangling.
  for (auto step = history_.rbegin(); step != history_.rend(); ++step) {
    if (step->path == level) {
      camera = step->camera;
      break;
    }
  }
  history_.push_back({path_, scene_->Camera()});
  path_ = level;
  ShowRoot(camera ? &*camera : nullptr);
}

bool ViewWindow::Back() {
  if (history_.empty()) return false;
  // Moved out before pop_back destroys the entry, as ShowRoot still needs the camera. Unlike Enter
  // and GoTo, going back records no step, so repeated calls walk down the history until it is
  // empty.
  Step step = std::move(history_.back());
  history_.pop_back();
  path_ = std::move(step.path);
  ShowRoot(&step.camera);
  return true;
}

// Shows the directory at the end of path_, which the caller has already set. A null `camera` means
// the level has no earlier view and is framed as a whole. Formulas and style are those in use, so
// edits and colour choices carry over between levels.
void ViewWindow::ShowRoot(const OrbitCamera* camera) {
  if (whole_ == nullptr) return;
  std::shared_ptr<const TreeModel> tree = whole_;
  // At the real root the shared tree is used as it is; deeper down a copy of the subtree is made,
  // in which the directory becomes node 0.
  if (path_.size() > 1) {
    tree = CopySubtree(NodeAt(*whole_, static_cast<std::size_t>(path_.back())));
  }
  ConeScene& scene = scene_->Scene();
  list_model_->SetScene(nullptr);
  try {
    scene.SetTree(std::move(tree), compiled_, style_);
  } catch (const PlatformError& failure) {
    Report(QString::fromStdString(failure.what()));
  }
  found_ = -1;
  scene_->SceneChanged();
  if (camera != nullptr) {
    scene_->Camera() = *camera;
    scene_->CameraChanged();
  } else {
    scene_->FitAll();
  }
  list_model_->SetScene(&scene);
  List->expand(list_model_->index(0, 0));
  // Node numbers start again from 0 in the new tree, so an old selection would point at some other
  // node.
  Select(-1);
  UpdateBreadcrumbs();
  ShowPointed(-1);
}

QStringList ViewWindow::Breadcrumbs() const {
  QStringList names;
  if (whole_ == nullptr) return names;
  for (std::int32_t at : path_)
    names << NameText(NodeAt(*whole_, static_cast<std::size_t>(at))->Info.Name);
  return names;
}

void ViewWindow::UpdateBreadcrumbs() {
  while (QLayoutItem* item = crumb_row_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QStringList names = Breadcrumbs();
  // Breadcrumbs gives one name for each entry of path_, so a button's depth is also the index GoTo
  // expects.
  for (int depth = 0; depth < names.size(); ++depth) {
    if (depth > 0) crumb_row_->addWidget(new QLabel(QStringLiteral(" \u203A "), crumbs_));
    auto* button = new QToolButton(crumbs_);
    button->setText(names[depth]);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    const bool here = depth + 1 == names.size();
    if (here) {
      QFont bold = button->font();
      bold.setBold(true);
      button->setFont(bold);
    }
    button->setToolTip(here ? QStringLiteral("The directory shown")
                            : QStringLiteral("Back to %1 (Alt+Up: one up)").arg(names[depth]));
    connect(button, &QToolButton::clicked, this, [this, depth] { GoTo(depth); });
    crumb_row_->addWidget(button);
  }
  // Takes up the spare width, so the buttons stay together at the left.
  crumb_row_->addStretch(1);
}

// Joins the names from the real root to the directory shown with those from there down to `i`. The
// climb stops before node 0, whose name the breadcrumbs already end with. With folder_
// "/srv/data", a file b in directory a gives "/srv/data/a/b".
QString ViewWindow::PathOf(std::int32_t i) const {
  const ConeScene& scene = scene_->Scene();
  if (i < 0 || i >= scene.Count()) return {};
  QStringList names = Breadcrumbs();
  QStringList below;
  for (std::int32_t p = i; p > 0; p = scene.Parent(p))
    below.prepend(NameText(scene.Node(p)->Info.Name));
  names += below;
  if (folder_.isEmpty()) return names.join(QLatin1Char('/'));
  // The real root is the folder itself, whatever name it was scanned under.
  names.removeFirst();
  return names.isEmpty() ? folder_ : QDir(folder_).filePath(names.join(QLatin1Char('/')));
}

// Builds the same path as PathOf, but from the names' raw bytes. A name that is not UTF-8 does not
// survive the way through QString, and opening or copying needs the exact bytes.
QByteArray ViewWindow::PathBytesOf(std::int32_t i) const {
  const ConeScene& scene = scene_->Scene();
  if (i < 0 || i >= scene.Count() || whole_ == nullptr) return {};
  const auto bytes = [](NameRef name) {
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
  };
  QList<QByteArray> names;
  for (std::int32_t at : path_)
    names << bytes(NodeAt(*whole_, static_cast<std::size_t>(at))->Info.Name);
  QList<QByteArray> below;
  for (std::int32_t p = i; p > 0; p = scene.Parent(p))
    below.prepend(bytes(scene.Node(p)->Info.Name));
  names += below;
  if (folder_.isEmpty()) return names.join('/');
  names.removeFirst();
  QByteArray path = QFile::encodeName(folder_);
  for (const QByteArray& name : names) {
    // Only a folder_ of "/" already ends with a slash; the test makes its child "/a" and not
    // "//a".
    if (!path.endsWith('/')) path += '/';
    path += name;
  }
  return path;
}

// Finds the nodes whose paths below the root are in `paths`. The paths start at the real root, so
// nothing is looked up while a directory further down is shown. Nodes are visited in rising order,
// and the result keeps that order for the binary searches in NotRead and CountedElsewhere.
std::vector<std::int32_t> ViewWindow::NodesAt(const std::vector<std::string>& paths) const {
  std::vector<std::int32_t> found;
  if (paths.empty() || path_.size() != 1) return found;
  // One pass over the tree, each directory with its path below the root.
  const std::unordered_set<std::string_view> wanted(paths.begin(), paths.end());
  const ConeScene& scene = scene_->Scene();
  struct Open {
    std::int32_t end;
    std::size_t length;  // of `path` above this directory
  };
  // The directories that enclose the present node, innermost last. Take a as 1 with its subtree
  // ending at 3, a/f as 2 and g as 3: node 1 pushes {3, 0}, node 2 makes "a/f" and is cut back to
  // "a", and node 3 pops a, empties the path and makes "g".
  std::vector<Open> open;
  std::string path;
  for (std::int32_t i = 1; i < scene.Count(); ++i) {
    while (!open.empty() && i >= open.back().end) {
      path.resize(open.back().length);
      open.pop_back();
    }
    // The length is taken before the slash is added, so cutting back to it removes slash and name
    // together.
    const std::size_t length = path.size();
    if (!path.empty()) path += '/';
    const NameRef name = scene.Node(i)->Info.Name;
    path.append(name.data(), name.size());
    if (wanted.contains(path)) found.push_back(Absolute(i));
    if (scene.IsDirectory(i)) {
      open.push_back({scene.SubtreeEnd(i), length});
    } else {
      path.resize(length);
    }
  }
  return found;
}

void ViewWindow::MarkNotRead(const std::vector<std::string>& paths) {
  not_read_ = NodesAt(paths);
  UpdateDetails();
  List->viewport()->update();
}

void ViewWindow::MarkCountedElsewhere(const std::vector<std::string>& paths) {
  counted_elsewhere_ = NodesAt(paths);
  UpdateDetails();
  List->viewport()->update();
}

// The marks are kept as numbers in whole_, so they still fit after stepping into a directory,
// where the shown numbers differ. The search is binary and relies on not_read_ being sorted, as
// NodesAt leaves it.
bool ViewWindow::NotRead(std::int32_t i) const {
  return i >= 0 && std::binary_search(not_read_.begin(), not_read_.end(), Absolute(i));
}

bool ViewWindow::CountedElsewhere(std::int32_t i) const {
  return i >= 0 &&
         std::binary_search(counted_elsewhere_.begin(), counted_elsewhere_.end(), Absolute(i));
}

void ViewWindow::CopyPath(std::int32_t i) const {
  // A name that is not UTF-8 goes to the clipboard as the bytes it has on disk: as text it
  // would take a replacement character, the path of no file.
  const QByteArray bytes = PathBytesOf(i);
  if (QString::fromUtf8(bytes).toUtf8() == bytes) {
    QGuiApplication::clipboard()->setText(PathOf(i));
    return;
  }
  // The clipboard takes ownership of the data, so it is not deleted here.
  auto* copied = new QMimeData;
  copied->setData(QStringLiteral("text/plain"), bytes);
  QGuiApplication::clipboard()->setMimeData(copied);
}

namespace {

// The file URL of the path `bytes` as it is on disk: a name that is not UTF-8 keeps its bytes,
// percent-encoded, where QUrl::fromLocalFile would take a replacement character for them and
// lead to another file.
QUrl FileUrlOf(QByteArray bytes) {
  // A file URL needs an absolute path, so a relative one is taken from the current directory.
  if (!bytes.startsWith('/')) bytes = QFile::encodeName(QDir::currentPath()) + '/' + bytes;
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

}  // namespace

void ViewWindow::Open(std::int32_t i) {
  if (!QDesktopServices::openUrl(FileUrlOf(PathBytesOf(i)))) {
    Report(QStringLiteral("No program here opens %1").arg(PathOf(i)));
  }
}

void ViewWindow::OpenContainingFolder(std::int32_t i) {
  QByteArray path = PathBytesOf(i);
  // Cuts at the last slash but keeps at least one byte: "/a/b" becomes "/a", while "/a", whose
  // slash is at 0, becomes "/" and not an empty path.
  path.truncate(std::max<qsizetype>(path.lastIndexOf('/'), 1));
  QDesktopServices::openUrl(FileUrlOf(path));
}

// Offered only for a scanned folder, since only then does a node's path lead to something on disk.
// The node is selected first, without flying, so the details line shows what the menu acts on.
void ViewWindow::ShowContextMenu(std::int32_t i, const QPoint& global) {
  if (folder_.isEmpty() || i < 0 || i >= scene_->Scene().Count()) return;
  Select(i);
  QMenu menu(this);
  menu.addAction(QStringLiteral("Open"), this, [this, i] { Open(i); });
  menu.addAction(QStringLiteral("Open containing folder"), this,
                 [this, i] { OpenContainingFolder(i); });
  menu.addAction(QStringLiteral("Copy path"), this, [this, i] { CopyPath(i); });
  if (scene_->Scene().Expandable(i) && i > 0) {
    menu.addSeparator();
    menu.addAction(QStringLiteral("Show as root"), this, [this, i] { Enter(i); });
  }
  menu.exec(global);
}

// Runs again whenever the selection, a mark or a node's state changes, and builds the whole text
// anew from selected_.
void ViewWindow::UpdateDetails() {
  const ConeScene& scene = scene_->Scene();
  const std::int32_t i = selected_;
  if (i < 0 || i >= scene.Count()) {
    DetailsLine->setText(
        QStringLiteral("Click a shape or a row for its details; double-click a directory to "
                       "step into it, Backspace to step back."));
    return;
  }
  const TNode* node = scene.Node(i);
  QString text = PathOf(i) + QStringLiteral("   ") +
                 (NotRead(i) ? kNotReadText : HumanSizeText(node->Info.Size));
  if (CountedElsewhere(i)) text += QStringLiteral(", counted at another name (a hard link)");
  // The share of the parent is left out for node 0, which has none in the shown tree. After
  // stepping into a directory that holds for this directory too, though its share of all is still
  // given, as that is measured against whole_.
  const std::int32_t p = scene.Parent(i);
  if (p >= 0) {
    const double share = ShareOf(*node, scene.Node(p));
    text += QStringLiteral("   %1 of %2").arg(ShareText(share), NameText(scene.Node(p)->Info.Name));
  }
  const std::int64_t whole = whole_ != nullptr ? whole_->FirstNode->Info.Size : 0;
  // Guards the division: a tree whose sizes add up to 0 gets no share of all.
  if (whole > 0) {
    text += QStringLiteral(", %1 of all")
                .arg(ShareText(static_cast<double>(node->Info.Size) / static_cast<double>(whole)));
  }
  if (node->Kind == kDirectory) {
    std::uint64_t files = 0;
    std::uint64_t directories = 0;
    // A directory's nodes follow it without a gap up to SubtreeEnd, so no recursion is needed. For
    // i = 3 and an end of 8, nodes 4 to 7 are counted, at every depth and without the directory
    // itself.
    for (std::int32_t k = i + 1; k < scene.SubtreeEnd(i); ++k) {
      (scene.IsDirectory(k) ? directories : files) += 1;
    }
    text += QStringLiteral("   %1 files, %2 directories").arg(Count(files), Count(directories));
    if (scene.Collapsed(i)) text += QStringLiteral(" (collapsed)");
  }
  DetailsLine->setText(text);
  DetailsLine->setToolTip(text);  // all of it, where the line is cut off
}

// Marks the node under the pointer and fills the head-up line; -1, or a number beyond the tree,
// hides the line.
void ViewWindow::ShowPointed(std::int32_t i) {
  labels_->SetPointed(i);
  if (i < 0 || i >= scene_->Scene().Count()) {
    HeadUpLine->hide();
    return;
  }
  // The world's head-up text, and the size as people read it once bytes grow long.
  QString text = scene_->Scene().HeadUpText(i, size_unit_);
  const std::int64_t size = scene_->Scene().Node(i)->Info.Size;
  // At 1023 nothing is added and from 1024 on the readable size follows in brackets, unless the
  // unit is chosen automatically and the text is readable already.
  if (size >= 1024 && !IsAutoSizeUnit(size_unit_)) {
    text += QStringLiteral(" (%1)").arg(HumanSizeText(size));
  }
  HeadUpLine->setText(text);
  // The label is in no layout, so it has to be fitted to its new text here or a longer text would
  // be cut off.
  HeadUpLine->adjustSize();
  HeadUpLine->show();
  HeadUpLine->raise();
}

}  // namespace quorbel
