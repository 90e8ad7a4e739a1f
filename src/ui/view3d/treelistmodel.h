// The tree shown in the 3D view as a list of rows: each directory's entries largest first,
// with their size, their share of the directory and how many entries they hold. Rows are
// the scene's nodes themselves (a row's internal id is its node's index); a directory's rows
// are sorted the first time they are asked for, so that a tree of millions opens at once.
#ifndef QUORBEL_UI_VIEW3D_TREELISTMODEL_H_
#define QUORBEL_UI_VIEW3D_TREELISTMODEL_H_

#include <QAbstractItemModel>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace quorbel {

class ConeScene;

class TreeListModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { kName, kSize, kShare, kEntries, kColumnCount };
  /// The share of its directory's size (0 to 1) of a row, for the bar drawn in kShare.
  static constexpr int kShareRole = Qt::UserRole + 1;

  explicit TreeListModel(QObject* parent = nullptr);

  /// Shows the tree of `scene` from its root, or nothing; after each new tree of the scene.
  /// `scene` must outlive the model or be replaced first.
  void SetScene(const ConeScene* scene);

  /// Tells which nodes a stopped scan left unread: their size reads "not read", not 0 B.
  void SetNotRead(std::function<bool(std::int32_t)> not_read) { not_read_ = std::move(not_read); }
  /// Tells which files are later names of a hard link, counted at another.
  void SetCountedElsewhere(std::function<bool(std::int32_t)> counted) {
    counted_elsewhere_ = std::move(counted);
  }

  /// The row of node `i`; an invalid index for -1.
  QModelIndex IndexOf(std::int32_t i);
  /// The node of a row, or -1.
  static std::int32_t NodeOf(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // The entries of directory `dir`, largest first (in list order among equals), sorted now if
  // they were not yet; fills row_ for each of them.
  const std::vector<std::int32_t>& Children(std::int32_t dir) const;
  double ShareOf(std::int32_t i) const;

  const ConeScene* scene_ = nullptr;
  std::function<bool(std::int32_t)> not_read_;
  std::function<bool(std::int32_t)> counted_elsewhere_;
  // Filled as directories are opened: the children by size, and each node's row.
  mutable std::unordered_map<std::int32_t, std::vector<std::int32_t>> children_;
  mutable std::vector<std::int32_t> row_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_TREELISTMODEL_H_
