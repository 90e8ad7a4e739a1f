#include "ui/view3d/treelistmodel.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>
#include <algorithm>

#include "layout/layout.h"
#include "ui/view3d/conescene.h"
#include "ui/view3d/nodetext.h"

namespace quorbel {

TreeListModel::TreeListModel(QObject* parent) : QAbstractItemModel(parent) {}

void TreeListModel::SetScene(const ConeScene* scene) {
  beginResetModel();
  scene_ = scene != nullptr && scene->Count() > 0 ? scene : nullptr;
  children_.clear();
  row_.assign(scene_ != nullptr ? static_cast<std::size_t>(scene_->Count()) : 0, -1);
  if (!row_.empty()) row_[0] = 0;
  endResetModel();
}

const std::vector<std::int32_t>& TreeListModel::Children(std::int32_t dir) const {
  auto [it, added] = children_.try_emplace(dir);
  std::vector<std::int32_t>& rows = it->second;
  if (!added) return rows;
  const std::int32_t end = scene_->SubtreeEnd(dir);
  rows.reserve(static_cast<std::size_t>(scene_->Node(dir)->ChildCount));
  for (std::int32_t c = dir + 1; c < end; c = scene_->SubtreeEnd(c)) rows.push_back(c);
  std::stable_sort(rows.begin(), rows.end(), [this](std::int32_t a, std::int32_t b) {
    return scene_->Node(a)->Info.Size > scene_->Node(b)->Info.Size;
  });
  for (std::size_t r = 0; r < rows.size(); ++r) {
    row_[static_cast<std::size_t>(rows[r])] = static_cast<std::int32_t>(r);
  }
  return rows;
}

std::int32_t TreeListModel::NodeOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<std::int32_t>(index.internalId()) : -1;
}

QModelIndex TreeListModel::IndexOf(std::int32_t i) {
  if (scene_ == nullptr || i < 0 || i >= scene_->Count()) return {};
  // Sorting each directory's entries on the way down gives every row on the path its number;
  // a loop, as descriptions may nest deeper than a stack would go.
  std::vector<std::int32_t> above;
  for (std::int32_t p = scene_->Parent(i); p >= 0; p = scene_->Parent(p)) above.push_back(p);
  for (auto p = above.rbegin(); p != above.rend(); ++p) Children(*p);
  return createIndex(row_[static_cast<std::size_t>(i)], 0, static_cast<quintptr>(i));
}

QModelIndex TreeListModel::index(int row, int column, const QModelIndex& parent) const {
  if (scene_ == nullptr || row < 0 || column < 0 || column >= kColumnCount) return {};
  if (!parent.isValid()) return row == 0 ? createIndex(0, column, quintptr{0}) : QModelIndex();
  const std::int32_t dir = NodeOf(parent);
  if (!scene_->IsDirectory(dir)) return {};
  const std::vector<std::int32_t>& rows = Children(dir);
  if (static_cast<std::size_t>(row) >= rows.size()) return {};
  return createIndex(row, column, static_cast<quintptr>(rows[static_cast<std::size_t>(row)]));
}

QModelIndex TreeListModel::parent(const QModelIndex& child) const {
  if (scene_ == nullptr || !child.isValid()) return {};
  const std::int32_t p = scene_->Parent(NodeOf(child));
  if (p < 0) return {};
  return createIndex(row_[static_cast<std::size_t>(p)], 0, static_cast<quintptr>(p));
}

int TreeListModel::rowCount(const QModelIndex& parent) const {
  if (scene_ == nullptr) return 0;
  if (!parent.isValid()) return 1;
  if (parent.column() != 0) return 0;
  const std::int32_t i = NodeOf(parent);
  return scene_->IsDirectory(i) ? scene_->Node(i)->ChildCount : 0;
}

int TreeListModel::columnCount(const QModelIndex&) const { return kColumnCount; }

bool TreeListModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

double TreeListModel::ShareOf(std::int32_t i) const {
  const std::int32_t p = scene_->Parent(i);
  return quorbel::ShareOf(*scene_->Node(i), p < 0 ? nullptr : scene_->Node(p));
}

QVariant TreeListModel::data(const QModelIndex& index, int role) const {
  if (scene_ == nullptr || !index.isValid()) return {};
  const std::int32_t i = NodeOf(index);
  const TNode* node = scene_->Node(i);
  const bool dir = node->Kind == kDirectory;
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case kName:
          return NameText(node->Info.Name);
        case kSize:
          if (not_read_ && not_read_(i)) return kNotReadText;
          if (counted_elsewhere_ && counted_elsewhere_(i)) return QStringLiteral("0 B, linked");
          return HumanSizeText(node->Info.Size);
        case kShare:
          return ShareText(ShareOf(i));
        case kEntries:
          return dir ? QLocale().toString(scene_->SubtreeEnd(i) - i - 1) : QString();
      }
      return {};
    case Qt::ToolTipRole:
      if (index.column() == kSize && counted_elsewhere_ && counted_elsewhere_(i)) {
        return QStringLiteral("A hard link: its bytes are counted at another name");
      }
      if (index.column() == kSize) return QLocale().toString(node->Info.Size) + " bytes";
      // A name cut off by the column shows whole.
      if (index.column() == kName) return NameText(node->Info.Name);
      return {};
    case Qt::TextAlignmentRole:
      return index.column() == kName ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::DecorationRole:
      if (index.column() != kName) return {};
      return QApplication::style()->standardIcon(dir ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    case kShareRole:
      return ShareOf(i);
  }
  return {};
}

QVariant TreeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return QStringLiteral("Name");
    case kSize:
      return QStringLiteral("Size");
    case kShare:
      return QStringLiteral("Share");
    case kEntries:
      return QStringLiteral("Entries");
  }
  return {};
}

}  // namespace quorbel
