// What one picture of the 3D view shows, as numbers a script or a test can check without
// reading pixels: every label placed, with its text, its node's path and its rectangle, and
// for each entry of the view's root the pixels that its subtree covers in the frame drawn.
#ifndef QUORBEL_UI_VIEW3D_PICTUREREPORT_H_
#define QUORBEL_UI_VIEW3D_PICTUREREPORT_H_

#include <QJsonDocument>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <vector>

namespace quorbel {

class SceneWidget;
class ViewWindow;

/// The pixels of a `view` that each entry of the root covers, by the entries' order in the
/// list: the shapes and marks of the last frame painted far to near, each as the disc (for a
/// directory, a mark or a dot) or square (for a file) that its picture fills, so that a shape in
/// front hides what stands behind it as the renderer's depth test does.
struct Coverage {
  std::int32_t node;
  std::int64_t pixels;
};
std::vector<Coverage> CoverageOfEntries(const SceneWidget& scene);

/// `{"labels": [{"text", "path", "x", "y", "width", "height"}, ...], "coverage": [{"path",
/// "bytes", "pixels"}, ...]}` of the picture `window` shows, in the pixels of a grab of the
/// whole window.
QJsonDocument PictureReport(const ViewWindow& window);

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_PICTUREREPORT_H_
