// The 3D picture of a tree and the mouse and keys that move about it: Qt Quick 3D draws the
// scene from instance tables that this widget fills from its ConeScene, with what a walk of
// the tree finds the camera can show; pointing, collapsing and turning are worked out here
// against the same numbers, not asked of the renderer. Nothing is done between changes: an
// idle view costs no work.
#ifndef QUORBEL_UI_VIEW3D_SCENEWIDGET_H_
#define QUORBEL_UI_VIEW3D_SCENEWIDGET_H_

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QQuickWidget>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/view3d/conescene.h"
#include "ui/view3d/levelofdetail.h"
#include "ui/view3d/orbitcamera.h"

class QLabel;

namespace quorbel {

class DetailedShapes;
class LineGeometry;

class SceneWidget : public QQuickWidget {
  Q_OBJECT

 public:
  /// What pointing at a directory does, as the window's On Mouse settings say.
  struct Interaction {
    bool CollapseOnClick = true;
    bool CollapseOnOver = false;
    bool TurnOnClick = false;
    bool TurnOnOver = false;
  };

  explicit SceneWidget(QWidget* parent = nullptr);
  ~SceneWidget() override;

  /// False when Qt Quick 3D could not be loaded; Problem() then says why.
  bool Ready() const { return camera_ != nullptr; }
  QString Problem() const { return problem_; }

  ConeScene& Scene() { return scene_; }
  const ConeScene& Scene() const { return scene_; }
  OrbitCamera& Camera() { return camera_model_; }
  const OrbitCamera& Camera() const { return camera_model_; }
  void SetInteraction(const Interaction& interaction) { interaction_ = interaction; }
  void SetLinesShown(bool shown);
  /// Smooth edges, for pictures: slow to draw in software.
  void SetAntialiasing(bool on);

  /// After the scene's nodes changed: fills the tables and lines again.
  void SceneChanged();
  /// After the camera moved: what shows, and how finely, is worked out again.
  void CameraChanged();
  /// Takes in every shown node; with `animate`, glides there. Without, the view stays fitted
  /// through changes of its size until the camera is moved.
  void FitAll(bool animate = false);
  /// Above 0, FitAll takes in only what holds the bytes: nodes of less than this share of the
  /// root's may fall outside (see ShownOutline).
  void SetFramedShare(double share) { framed_share_ = share; }
  /// Glides to node `i`, close enough to tell it from its neighbours.
  void FlyTo(std::int32_t i);

  /// The node under the pointer, or -1.
  std::int32_t Pointed() const { return pointed_; }
  /// The node at `pixel` of the widget, or -1.
  std::int32_t NodeAt(QPointF pixel) const;
  /// Where node `i` shows in the widget, in its pixels.
  QPointF WhereShown(std::int32_t i) const;
  /// Renders one frame now and returns it.
  QImage GrabFrame();
  /// Asks again which node is under the pointer, after the picture moved beneath it.
  void PointAgain();

  /// What the last frame drew: shapes of directories and of files, each standing for its
  /// node, marks each standing for a whole subtree too small to show node by node, and line
  /// points.
  int DirectoriesDrawn() const { return directories_drawn_; }
  int FilesDrawn() const { return files_drawn_; }
  int MarksDrawn() const { return lod_.Marks(); }
  int LinePointsDrawn() const;
  /// What the last frame drew, in list order (see LevelOfDetail).
  const std::vector<LevelOfDetail::Item>& Drawn() const { return lod_.Items(); }
  /// The directories' tails that the last frame drew as one mark each.
  const std::vector<LevelOfDetail::Tail>& Tails() const { return lod_.Tails(); }
  /// Whether node `i` is drawn within a tail's mark, not as itself.
  bool InTail(std::int32_t i, bool above = true) const { return lod_.InTail(scene_, i, above); }
  /// The tail (an index into Tails()) whose mark shows at `pixel`, or -1.
  std::int32_t TailAt(QPointF pixel) const;
  /// Draws the tail of directory `dir` entry by entry from now on.
  void OpenTail(std::int32_t dir);
  /// The colour of a tail's mark, apart from every node's.
  static constexpr float kTailColor[3] = {0.66f, 0.70f, 0.78f};

  /// Pixels per unit of length at a depth of one unit from the camera.
  float Focal() const;

 signals:
  /// The pointer came onto node `i`, or off every node (-1).
  void PointedAt(std::int32_t i);
  /// A click or the pointer collapsed, expanded, started or stopped turning node `i`.
  void NodeChanged(std::int32_t i);
  /// A left click without a drag on node `i`, or on no node (-1).
  void Clicked(std::int32_t i);
  /// A double click on node `i`.
  void DoubleClicked(std::int32_t i);
  /// A right click without a drag, at `global` on the screen, on node `i` or on none (-1).
  void ContextMenuAsked(std::int32_t i, const QPoint& global);
  /// The picture was worked out anew: the camera moved, or the scene changed.
  void FrameChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double Now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
  void Point(QPointF pixel);
  void Act(std::int32_t i, bool click);
  void Tick();
  void StartFlight(QVector3D target, float distance);
  void UpdateTicking();
  // Walks the tree for what the camera shows and fills the tables and lines with it.
  void Refill();
  // The user moves the camera.
  void Moved();

  ConeScene scene_;
  OrbitCamera camera_model_;
  Interaction interaction_;
  QString problem_;
  QObject* camera_ = nullptr;
  QObject* root_ = nullptr;
  std::unique_ptr<DetailedShapes> directories_;
  std::unique_ptr<DetailedShapes> files_;
  LineGeometry* lines_ = nullptr;
  bool lines_shown_ = true;
  QVector3D scene_center_;
  float scene_radius_ = 1;
  float clip_near_ = 0.01f;
  LevelOfDetail lod_;
  // The level of detail each node's shape or mark took in the last frame that drew it.
  std::vector<std::uint8_t> detail_;
  int directories_drawn_ = 0;
  int files_drawn_ = 0;
  bool auto_fit_ = false;
  double framed_share_ = 0;

  std::int32_t pointed_ = -1;
  QPoint press_at_;
  QPoint last_at_;
  Qt::MouseButton pressed_ = Qt::NoButton;
  bool dragged_ = false;
  bool focus_click_ = false;                // the press gave the picture the keys
  bool double_clicked_ = false;             // the press being released was a double click's
  std::vector<std::uint8_t> opened_tails_;  // by node: directories whose tails are opened

  QElapsedTimer clock_;
  QTimer ticker_;
  // A glide of the camera from one target and distance to another.
  struct Flight {
    bool on = false;
    double start = 0;
    QVector3D from, to;
    float from_distance = 0, to_distance = 0;
  } flight_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_SCENEWIDGET_H_
