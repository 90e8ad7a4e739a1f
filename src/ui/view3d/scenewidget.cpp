/*
 * Turns camera and scene state into what the renderer draws, and input events into changes of that
 * state. Changes to nodes go through SceneChanged, which measures the tree and calls
 * CameraChanged; that sets the QML camera and calls Refill, which walks the tree and publishes the
 * shape tables and line points. Mouse, wheel and key handlers change camera_model_ first and then
 * call CameraChanged, while glides and turning subtrees advance in Tick on a timer that runs while
 * something moves. Drawing work waits on Ready(), which turns true once the constructor has found
 * each part of the QML scene.
 */
#include "ui/view3d/scenewidget.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/shapes.h"
#include "ui/view3d/detailedshapes.h"
#include "ui/view3d/scenepick.h"
#include "ui/view3d/linegeometry.h"
#include "ui/view3d/nodeinstancing.h"
#include "ui/view3d/shapegeometry.h"

namespace quorbel {

namespace {

constexpr double kFlightSeconds = 0.6;
constexpr int kClickSlop = 4;             // pixels a click may move and stay a click
constexpr float kDegreesPerPixel = 0.4f;  // of orbiting while dragging
constexpr float kKeyDegrees = 5;
constexpr float kKeyPanPixels = 24;
// Wheel steps multiply: two notches give 0.85 * 0.85 = 0.7225, and stepping back divides by the
// same factor, so opposite steps cancel.
constexpr float kZoomStep = 0.85f;  // per wheel notch or key press
// Shapes of a smaller radius on the screen are drawn as dots three pixels across: nearly as
// large, and one corner to draw where the smallest mesh has a dozen; the software renderer
// spends as much on the pixels of a dot as on its corner.
constexpr float kSpotPixels = 2.2f;

// Has to run before setSource, so that the scene can resolve these type names while it loads. The
// function-local static registers them once, however many widgets are made.
void RegisterTypes() {
  static const bool registered = [] {
    qmlRegisterType<NodeInstancing>("Quorbel.View", 1, 0, "NodeInstancing");
    qmlRegisterType<ShapeGeometry>("Quorbel.View", 1, 0, "ShapeGeometry");
    qmlRegisterType<LineGeometry>("Quorbel.View", 1, 0, "LineGeometry");
    return true;
  }();
  (void)registered;
}

// Gives null both when the root lacks the property and when it holds an object of another type, so
// one null test covers both. The scene keeps ownership of the object.
template <typename T>
T* RootProperty(QObject* root, const char* name) {
  return qobject_cast<T*>(root->property(name).value<QObject*>());
}

}  // namespace

SceneWidget::SceneWidget(QWidget* parent) : QQuickWidget(parent) {
  RegisterTypes();
  setResizeMode(QQuickWidget::SizeRootObjectToView);
  // Tab, not a click, by Qt's own hand: a press takes the focus itself, knowing whether it
  // had it.
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);
  setSource(QUrl(QStringLiteral("qrc:/quorbel/view3d/scene.qml")));
  clock_.start();
  ticker_.setInterval(16);
  ticker_.setTimerType(Qt::PreciseTimer);
  connect(&ticker_, &QTimer::timeout, this, &SceneWidget::Tick);
  // A qrc source loads synchronously, so the status can be read right after setSource. The early
  // returns here and below leave camera_ null, which is what keeps Ready() false.
  if (status() != QQuickWidget::Ready || rootObject() == nullptr) {
    for (const QQmlError& error : errors()) problem_ += error.toString() + QLatin1Char('\n');
    problem_ = problem_.trimmed();
    if (problem_.isEmpty()) problem_ = QStringLiteral("Qt Quick 3D could not be loaded.");
    return;
  }
  root_ = rootObject();
  // Each kind of shape in its levels of detail: the level's instance table, the property
  // that shows its model, and the least radius on the screen that takes it.
  struct LevelNames {
    const char* table;
    const char* shown;
    float from_pixels;
  };
  bool complete = true;
  // A missing table clears `complete` but the list is still built; the check after both lists
  // catches it before a null table can reach DetailedShapes.
  const auto level_list = [this, &complete](std::initializer_list<LevelNames> names) {
    std::vector<DetailedShapes::Level> levels;
    for (const LevelNames& name : names) {
      auto* table = RootProperty<NodeInstancing>(root_, name.table);
      complete = complete && table != nullptr;
      levels.push_back({table, name.shown, name.from_pixels});
    }
    return levels;
  };
  constexpr float kDot = LevelOfDetail::kDotPixels;
  // Thresholds rise from coarse to fine: a radius of 6 pixels has passed the 5 of directories1 but
  // not the 18 of directories2.
  std::vector<DetailedShapes::Level> spheres =
      level_list({{"directories0", "directoriesShown0", 0},
                  {"directoriesSpot", "directoriesSpotShown", kDot},
                  {"directories", "directoriesShown", kSpotPixels},
                  {"directories1", "directoriesShown1", 5},
                  {"directories2", "directoriesShown2", 18}});
  std::vector<DetailedShapes::Level> boxes = level_list({{"files0", "filesShown0", 0},
                                                         {"filesSpot", "filesSpotShown", kDot},
                                                         {"files", "filesShown", kSpotPixels},
                                                         {"files1", "filesShown1", 4}});
  lines_ = RootProperty<LineGeometry>(root_, "lines");
  QObject* camera = RootProperty<QObject>(root_, "camera");
  if (!complete || !lines_ || !camera) {
    problem_ = QStringLiteral("The 3D scene is incomplete.");
    return;
  }
  directories_ = std::make_unique<DetailedShapes>(root_, std::move(spheres));
  files_ = std::make_unique<DetailedShapes>(root_, std::move(boxes));
  // Set after the tables and lines are in place, because a non-null camera_ makes Ready() true and
  // Refill then uses them without further checks.
  camera_ = camera;
  // Behind the tree, underneath the scene, and where a frame has not been drawn yet: the
  // world's slate sky.
  const QColor sky = QColor::fromRgbF(shapes::kSkyColor[0], shapes::kSkyColor[1],
                                      shapes::kSkyColor[2]);
  root_->setProperty("skyColor", sky);
  setClearColor(sky);
  SceneChanged();
}

SceneWidget::~SceneWidget() = default;

void SceneWidget::SetLinesShown(bool shown) {
  if (root_ == nullptr || shown == lines_shown_) return;
  lines_shown_ = shown;
  root_->setProperty("linesShown", shown);
  // Setting the QML property is not enough: Refill leaves the points out while lines are hidden,
  // so they have to be gathered again when lines come back.
  Refill();
}

void SceneWidget::SetAntialiasing(bool on) {
  if (root_ != nullptr) root_->setProperty("smoothEdges", on);
}

// Ends a running glide, whose next Tick would otherwise overwrite the user's camera, and stops a
// later resize from fitting the view again.
void SceneWidget::Moved() {
  flight_.on = false;
  auto_fit_ = false;
}

void SceneWidget::SceneChanged() {
  if (!Ready()) return;
  // The root's bounding sphere holds every shape, shown or collapsed.
  if (scene_.Count() > 0) {
    scene_center_ = scene_.BoundCenter(0);
    scene_radius_ = scene_.BoundRadius(0);
  } else {
    // An empty scene gets a unit sphere at the origin, so the clip planes are still worked out
    // from a radius above zero.
    scene_center_ = QVector3D();
    scene_radius_ = 1;
  }
  CameraChanged();
}

// Half the height over the tangent of half the field of view, taken as vertical and in degrees:
// 600 pixels and 60 degrees give 300 / 0.577, about 520.
float SceneWidget::Focal() const {
  return static_cast<float>(height()) / 2 /
         std::tan(qDegreesToRadians(camera_model_.FieldOfView) / 2);
}

void SceneWidget::CameraChanged() {
  if (!Ready()) return;
  // Kept in a member because Refill builds its view volume with the same near plane that the
  // renderer gets here.
  clip_near_ = camera_model_.ClipNear(scene_center_, scene_radius_);
  camera_->setProperty("fieldOfView", camera_model_.FieldOfView);
  camera_->setProperty("position", camera_model_.Position());
  camera_->setProperty("rotation", camera_model_.Rotation());
  camera_->setProperty("clipNear", clip_near_);
  camera_->setProperty("clipFar", camera_model_.ClipFar(scene_center_, scene_radius_));
  Refill();
}

void SceneWidget::Refill() {
  if (!Ready()) return;
  lod_.Walk(scene_, ViewVolume(camera_model_, size(), clip_near_));
  const auto n = static_cast<std::size_t>(scene_.Count());
  // Levels carry over from frame to frame by node index, as Choose takes the previous one into
  // account. A changed node count makes the old entries meaningless, so they start again from
  // kNoLevel.
  if (detail_.size() != n) detail_.assign(n, DetailedShapes::kNoLevel);
  // Both tables are opened before the loop and published after it, as one walk yields directories
  // and files mixed.
  directories_->Refill();
  files_->Refill();
  directories_drawn_ = 0;
  files_drawn_ = 0;
  for (const LevelOfDetail::Item& item : lod_.Items()) {
    const std::int32_t i = item.node;
    const bool directory = scene_.IsDirectory(i);
    DetailedShapes& table = directory ? *directories_ : *files_;
    std::uint8_t& level = detail_[static_cast<std::size_t>(i)];
    level = table.Choose(item.pixels, level);
    if (item.mark) {
      // The subtree's bounding sphere itself, so that the mark covers no pixel that the
      // subtree could not.
      table.Add(level,
                ShapeEntry(scene_.BoundCenter(i), scene_.BoundRadius(i) / shapes::kSphereRadius,
                           0, scene_.Color(i)));
      // Marks skip the counters below, which count shapes that stand for a single node; MarksDrawn
      // gets its number from the walk.
      continue;
    }
    table.Add(level, ShapeEntry(scene_.Position(i), scene_.Scale(i), scene_.ShapeAngle(i),
                                scene_.Color(i)));
    ++(directory ? directories_drawn_ : files_drawn_);
  }
  QByteArray& points = lines_->Refill();
  if (lines_shown_) {
    // The points are copied as raw bytes, which needs a vector to be three packed floats. Each
    // line takes two of them, 24 bytes.
    static_assert(sizeof(QVector3D) == 3 * sizeof(float));
    points.reserve(static_cast<qsizetype>(lod_.Lines().size() * 2 * sizeof(QVector3D)));
    for (const std::int32_t i : lod_.Lines()) {
      // Each line runs from a node to its parent, so the walk must list only nodes that have one.
      const QVector3D ends[2] = {scene_.Position(i), scene_.Position(scene_.Parent(i))};
      points.append(reinterpret_cast<const char*>(ends), sizeof ends);
    }
  }
  // The box around the tree's bounding sphere serves as bounds for the lines, which saves
  // measuring the points: center x 1 and radius 2 span -1 to 3.
  const QVector3D reach(scene_radius_, scene_radius_, scene_radius_);
  lines_->Publish(scene_center_ - reach, scene_center_ + reach);
  directories_->Publish();
  files_->Publish();
  emit FrameChanged();
}

void SceneWidget::FitAll(bool animate) {
  // Fitted on a copy, so that a glide can still start from the present camera. The glide takes
  // over just the target and distance.
  OrbitCamera fitted = camera_model_;
  // A subtree much smaller than the tree counts by its bounding sphere, which moves the fit by
  // no more than its size and spares a sphere for each of its nodes.
  constexpr float kOutline = 0.01f;
  const float outline = scene_.Count() > 0 ? scene_.BoundRadius(0) * kOutline : 0;
  fitted.Fit(scene_.ShownOutline(outline), size());
  if (animate) {
    StartFlight(fitted.Target, fitted.Distance);
  } else {
    flight_.on = false;
    camera_model_ = fitted;
    auto_fit_ = true;
    CameraChanged();
  }
}

void SceneWidget::FlyTo(std::int32_t i) {
  if (i < 0 || i >= scene_.Count()) return;
  // A node and a little of what stands around it.
  StartFlight(scene_.Position(i), std::max(scene_.Radius(i), 1e-3f) * 14);
}

void SceneWidget::StartFlight(QVector3D target, float distance) {
  auto_fit_ = false;
  // The values follow the field order of Flight. Starting from the camera as it stands lets a new
  // glide replace a running one without a jump.
  flight_ = {true, Now(), camera_model_.Target, target, camera_model_.Distance, distance};
  UpdateTicking();
}

// One step of whatever moves. Positions follow from the clock and not from a count of ticks, so
// late or dropped ticks change the smoothness but not the speed.
void SceneWidget::Tick() {
  const double now = Now();
  if (scene_.AnyTurning()) {
    scene_.Advance(now);
    SceneChanged();
  }
  if (flight_.on) {
    const double t = std::min((now - flight_.start) / kFlightSeconds, 1.0);
    // Eases in and out: at a quarter of the time the glide has covered 0.0625 * 2.5, about 0.16 of
    // the way.
    const float s = static_cast<float>(t * t * (3 - 2 * t));
    camera_model_.Target = flight_.from + (flight_.to - flight_.from) * s;
    // Distance changes by the same factor in every equal step of time.
    camera_model_.Distance =
        flight_.from_distance * std::pow(flight_.to_distance / flight_.from_distance, s);
    if (t >= 1) flight_.on = false;
    CameraChanged();
  }
  UpdateTicking();
}

// Call after anything that may start motion. Moved and an unanimated FitAll end a glide without
// calling it; the next Tick then finds nothing to do and stops the timer here. An active timer is
// left alone, since start() would begin its interval afresh.
void SceneWidget::UpdateTicking() {
  const bool needed = (scene_.AnyTurning() || flight_.on) && isVisible();
  if (needed && !ticker_.isActive()) ticker_.start();
  if (!needed) ticker_.stop();
}

std::int32_t SceneWidget::NodeAt(QPointF pixel) const {
  QVector3D origin;
  QVector3D direction;
  camera_model_.Ray(pixel, size(), origin, direction);
  return quorbel::Pick(scene_, origin, direction);
}

QPointF SceneWidget::WhereShown(std::int32_t i) const {
  return camera_model_.Project(scene_.Position(i), size());
}

QImage SceneWidget::GrabFrame() { return grabFramebuffer(); }

int SceneWidget::LinePointsDrawn() const { return lines_ ? lines_->Count() : 0; }

void SceneWidget::PointAgain() {
  if (!underMouse()) return;
  Point(mapFromGlobal(QCursor::pos()).toPointF());
}

// Acts once on entering a node: moves within the same node return early, or collapse-on-over would
// toggle at each mouse move.
void SceneWidget::Point(QPointF pixel) {
  const std::int32_t i = NodeAt(pixel);
  if (i == pointed_) return;
  pointed_ = i;
  emit PointedAt(i);
  if (i >= 0) Act(i, false);
}

void SceneWidget::Act(std::int32_t i, bool click) {
  if (i < 0 || !scene_.Expandable(i)) return;
  const bool collapse = click ? interaction_.CollapseOnClick : interaction_.CollapseOnOver;
  const bool turn = click ? interaction_.TurnOnClick : interaction_.TurnOnOver;
  if (!collapse && !turn) return;
  if (collapse) scene_.ToggleCollapsed(i);
  // Uses the same clock that Tick passes to Advance, so that turning starts from the right moment.
  if (turn) scene_.ToggleTurning(i, Now());
  // The picture is rebuilt before NodeChanged goes out, so receivers already find the new state.
  SceneChanged();
  UpdateTicking();
  emit NodeChanged(i);
}

void SceneWidget::mousePressEvent(QMouseEvent* event) {
  // A click that brings the keys back to the picture from the list or Find only does that:
  // it collapses and turns nothing.
  focus_click_ = window()->focusWidget() != this;
  setFocus(Qt::MouseFocusReason);
  press_at_ = last_at_ = event->position().toPoint();
  pressed_ = event->button();
  dragged_ = false;
  event->accept();
}

void SceneWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends a double click in place of the second press, so the press state is set up here. The
  // second release then counts as a click too, and Clicked follows DoubleClicked.
  mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    const std::int32_t i = NodeAt(event->position());
    if (i >= 0) emit DoubleClicked(i);
  }
}

void SceneWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  event->accept();
  // Without the pressed button held, the move is plain pointing. Testing the event's buttons as
  // well covers a release that did not reach the widget.
  if (pressed_ == Qt::NoButton || !(event->buttons() & pressed_)) {
    Point(event->position());
    return;
  }
  // Moving by (2, 2) is 4 and still a click, (3, 2) is 5 and a drag. last_at_ stays at the press
  // until then, so the first drag step includes the slop.
  if (!dragged_ && (at - press_at_).manhattanLength() <= kClickSlop) return;
  dragged_ = true;
  const QPoint delta = at - last_at_;
  last_at_ = at;
  const bool pan = pressed_ != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier);
  Moved();
  if (pan) {
    camera_model_.Pan(delta, static_cast<float>(height()));
  } else {
    camera_model_.Orbit(-static_cast<float>(delta.x()) * kDegreesPerPixel,
                        -static_cast<float>(delta.y()) * kDegreesPerPixel);
  }
  CameraChanged();
}

void SceneWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Both are worked out before pressed_ is cleared, as they depend on it.
  const bool click = pressed_ == Qt::LeftButton && event->button() == Qt::LeftButton && !dragged_;
  const bool menu = pressed_ == Qt::RightButton && event->button() == Qt::RightButton && !dragged_;
  if (event->button() == pressed_) pressed_ = Qt::NoButton;
  if (menu) {
    emit ContextMenuAsked(NodeAt(event->position()), event->globalPosition().toPoint());
    return;
  }
  if (!click) return;
  // Found before Act, which may rearrange the nodes, so Clicked names the node that was under the
  // pointer at the release.
  const std::int32_t i = NodeAt(event->position());
  if (!focus_click_) Act(i, true);
  emit Clicked(i);
}

void SceneWidget::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Qt reports 120 per notch of a common wheel. Finer devices send fractions: 30 is a quarter
  // notch, a factor of about 0.96.
  const float notches = static_cast<float>(event->angleDelta().y()) / 120.0f;
  Moved();
  camera_model_.Zoom(std::pow(kZoomStep, notches));
  CameraChanged();
}

void SceneWidget::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // Signs match dragging: Left turns like a drag to the left, by 5 degrees or the equal of 12.5
  // pixels, and with Shift pans like a drag of 24 pixels.
  const auto turn_or_pan = [&](float dx, float dy) {
    if (shift) {
      camera_model_.Pan(QPointF(-dx, -dy) * kKeyPanPixels, static_cast<float>(height()));
    } else {
      camera_model_.Orbit(dx * kKeyDegrees, dy * kKeyDegrees);
    }
  };
  switch (event->key()) {
    case Qt::Key_Home:
      FitAll(true);
      // Returns before Moved, which would cancel the glide just started.
      return;
    case Qt::Key_Left:
      turn_or_pan(1, 0);
      break;
    case Qt::Key_Right:
      turn_or_pan(-1, 0);
      break;
    case Qt::Key_Up:
      turn_or_pan(0, 1);
      break;
    case Qt::Key_Down:
      turn_or_pan(0, -1);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_PageUp:
      camera_model_.Zoom(kZoomStep);
      break;
    case Qt::Key_Minus:
    case Qt::Key_PageDown:
      camera_model_.Zoom(1 / kZoomStep);
      break;
    default:
      QQuickWidget::keyPressEvent(event);
      return;
  }
  Moved();
  event->accept();
  CameraChanged();
  // The pointer stood still while the picture moved, so no mouse event will report the node now
  // beneath it.
  PointAgain();
}

void SceneWidget::hideEvent(QHideEvent* event) {
  // A closed view spends no time on turning subtrees or glides; it takes them up again when
  // it shows.
  ticker_.stop();
  QQuickWidget::hideEvent(event);
}

void SceneWidget::showEvent(QShowEvent* event) {
  QQuickWidget::showEvent(event);
  // A glide interrupted by hiding keeps its start time: shown again after 0.6 seconds or more, it
  // goes to its end at the first tick.
  UpdateTicking();
}

void SceneWidget::leaveEvent(QEvent* event) {
  QQuickWidget::leaveEvent(event);
  if (pointed_ >= 0) {
    // Forgetting the node makes coming back onto it count as a new entry in Point.
    pointed_ = -1;
    emit PointedAt(-1);
  }
}

void SceneWidget::resizeEvent(QResizeEvent* event) {
  QQuickWidget::resizeEvent(event);
  // FitAll without animation sets auto_fit_ again, so the fit lasts through further resizes.
  if (auto_fit_) {
    FitAll();
  } else {
    CameraChanged();
  }
}

}  // namespace quorbel
