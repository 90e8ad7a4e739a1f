// The "Quorbel 3D view" window: the tree of a description or of a folder, drawn with the
// world's layout, shapes and colours and named by labels, beside a list of the same tree;
// a breadcrumb bar for stepping into directories and back, a search box, a head-up line for
// the node under the pointer, a details line for the selected one and a status line. Not
// modal; the main window keeps it up to date after each Generate and while its formulas are
// edited.
#ifndef QUORBEL_UI_VIEW3D_VIEWFORM_H_
#define QUORBEL_UI_VIEW3D_VIEWFORM_H_

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "core/types.h"
#include "ui/view3d/conescene.h"
#include "ui/view3d/orbitcamera.h"

class QComboBox;
class QDockWidget;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeView;

namespace quorbel {

class LabelLayer;
class SceneWidget;
class TreeListModel;

class ViewWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// How long the formulas must rest after an edit before the tree is laid out again.
  static constexpr int kFormulaPauseMs = 300;
  /// Entries of a folder that the view shows unless told otherwise: more than a VRML viewer
  /// takes, as many as this view still turns smoothly.
  static constexpr int kFolderMaxNodes = 200000;

  explicit ViewWindow(QWidget* parent = nullptr);
  ~ViewWindow() override;

  /// Reads the description Settings.InputName and shows it laid out by the formulas of
  /// `Settings`, with its colours, size unit and On Mouse settings. The first tree, or one of
  /// another description or size, is fitted into the view; the same description read again
  /// keeps the camera and what is collapsed. Returns false, with the reason in the status
  /// line and the last tree still shown, when it cannot be read or laid out.
  bool ShowDescription(const TGenSettings& Settings);
  /// Scans the folder `dir` as `conetree --dir` does, folded to `max_nodes` entries (0: all),
  /// and shows it with the layout `layout` (empty: the one for folders) and `Settings`
  /// otherwise.
  bool ShowFolder(const QString& dir, TGenSettings Settings, int max_nodes = kFolderMaxNodes,
                  const QString& layout = {});
  /// Reads the export of ncdu or gdu in the file `file` as `conetree --import` does, and shows
  /// it as ShowFolder shows a folder.
  bool ShowExport(const QString& file, TGenSettings Settings, int max_nodes = kFolderMaxNodes,
                  const QString& layout = {});
  /// ShowFolder, ShowExport or ShowDescription, as `path` names a folder, a file ending in
  /// ".json" or another file; `layout`, when given, replaces the formulas of `Settings`.
  bool ShowPath(const QString& path, const TGenSettings& Settings, int max_nodes = kFolderMaxNodes,
                const QString& layout = {});
  /// Shows a tree already read from `source` as ShowDescription shows the one it reads.
  bool ShowTree(std::unique_ptr<TreeModel> tree, const TGenSettings& Settings,
                const QString& source);

  /// The four formula texts (scale, X, Y, Z) as the user types them; the tree is laid out
  /// again kFormulaPauseMs after the last of them.
  void EditFormulas(const QStringList& texts);
  /// Lays out with the formulas last edited now, without waiting.
  void ApplyFormulas();

  /// Selects node `i` of the scene (or nothing, -1) in the picture and in the list; with
  /// `fly`, reveals it and glides the camera to it.
  void Select(std::int32_t i, bool fly = false);
  std::int32_t Selected() const { return selected_; }
  /// Makes directory `i` of the scene the view's root, laid out as a whole tree and framed.
  void Enter(std::int32_t i);
  /// Back to the root and camera before the last step in or out; false when there is none.
  bool Back();
  /// Makes the root's directory the root; false at the real root.
  bool Up();
  /// Makes the directory `depth` steps below the real root on the breadcrumb path the root.
  void GoTo(int depth);
  /// Directories from the real root to the view's root, the real root first.
  QStringList Breadcrumbs() const;

  /// The path of node `i` from the real root, its names joined by "/"; for a scanned
  /// folder, the full path on disk.
  QString PathOf(std::int32_t i) const;
  /// Whether the tree shown is a scanned folder (whose entries can be opened).
  bool ShowsFolder() const { return !folder_.isEmpty(); }
  /// The same path as the bytes of its names, which need not be UTF-8.
  QByteArray PathBytesOf(std::int32_t i) const;
  /// Opens node `i` of a scanned folder, or the folder that holds it, with the desktop's
  /// program for it, by the path's bytes.
  void Open(std::int32_t i);
  void OpenContainingFolder(std::int32_t i);
  /// Marks the directories at `paths` below the real root (names joined by "/", as a stopped
  /// scan reports them) as not read; the details line and the list say so, for the tree
  /// shown now and every view of it. A tree shown anew has none.
  void MarkNotRead(const std::vector<std::string>& paths);
  /// Whether node `i` of the scene is a directory marked not read.
  bool NotRead(std::int32_t i) const;
  /// Marks the files at `paths` (as MarkNotRead takes them) as later names of a hard link,
  /// whose bytes are counted at the first.
  void MarkCountedElsewhere(const std::vector<std::string>& paths);
  bool CountedElsewhere(std::int32_t i) const;
  /// Puts PathOf(i) on the clipboard; a path that is not UTF-8, as its bytes.
  void CopyPath(std::int32_t i) const;

  SceneWidget* Scene() const { return scene_; }
  LabelLayer* Labels() const { return labels_; }
  TreeListModel* ListModel() const { return list_model_; }
  QString HeadUpText() const;
  QString StatusText() const;
  QString DetailsText() const;

  QLineEdit* SearchBox;
  QLabel* HeadUpLine;
  QLabel* StatusLine;
  QLabel* DetailsLine;
  QTreeView* List;
  QDockWidget* ListDock;
  QSpinBox* LimitBox;
  QPushButton* RescanButton;
  QPushButton* StopButton;
  QComboBox* ColorBox;  // files by kind, by size, by size on a log scale

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Search();
  void ShowPointed(std::int32_t i);
  void Report(const QString& text);
  void ListCurrentChanged(const QModelIndex& index);
  void ShowContextMenu(std::int32_t i, const QPoint& global);
  void Rescan();
  // Puts the formulas of the layout called `name` into `Settings`; says so when there is none.
  bool UseLayout(const QString& name, TGenSettings& Settings);
  // The folder shown, or none (empty): its entries' menu and the controls to scan it again.
  void ShowFolderControls(const QString& folder);
  // Shows the tree whose root is the last of path_; at `camera`, or framed when null.
  void ShowRoot(const OrbitCamera* camera);
  void UpdateBreadcrumbs();
  void UpdateDetails();
  void UpdateLegend();
  void ColorChosen(int choice);
  // The node of the whole tree that scene node `i` is.
  std::int32_t Absolute(std::int32_t i) const { return path_.back() + i; }

  SceneWidget* scene_;
  LabelLayer* labels_;
  TreeListModel* list_model_;
  QWidget* crumbs_;
  QLabel* limit_label_;
  QHBoxLayout* crumb_row_;
  QTimer formula_pause_;
  QStringList formulas_;   // the texts of the layout shown, or the last edited
  FormulaSet compiled_{};  // the same, compiled
  ConeScene::Style style_;
  bool sized_ = false;     // the layout shown is sized
  bool by_bytes_ = false;  // ... or bytes
  bool kinds_ = false;     // the names are real (a folder, an export): files by kind
  // The nodes of whole_ (by index, sorted) at `paths` below the real root, for the tree as
  // first shown.
  std::vector<std::int32_t> NodesAt(const std::vector<std::string>& paths) const;
  std::vector<std::int32_t> not_read_;  // directories left unread, by index in whole_, sorted
  std::vector<std::int32_t> counted_elsewhere_;  // later names of hard links, likewise
  QString source_;                               // what the tree shown was read from
  QString folder_;                               // the folder scanned, when the tree is one
  TGenSettings folder_settings_;
  QString folder_layout_;
  QString size_unit_;
  std::int32_t found_ = -1;
  std::int32_t selected_ = -1;
  bool selecting_ = false;  // while the list follows a selection made elsewhere
  bool scanning_ = false;
  std::atomic<bool> stop_scan_{false};

  // The whole tree read, and the nodes (list indices in it) from its root down to the
  // directory that the view shows as its root.
  std::shared_ptr<const TreeModel> whole_;
  std::vector<std::int32_t> path_{0};
  QStringList path_names_;
  struct Step {
    std::vector<std::int32_t> path;
    OrbitCamera camera;
  };
  std::vector<Step> history_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_VIEWFORM_H_
