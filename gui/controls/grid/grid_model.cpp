/*
 * Keeps the grid's cells as a vector of rows whose row 0 is the header, and maps grid rows to Qt
 * model rows by one: model row r is grid row r + 1, and header sections read grid row 0. Row and
 * column changes go through Qt's begin/end insert, remove or reset calls so attached views stay in
 * step. CellChanged is the notice a caller sends after editing a cell through Cell. Every Qt
 * accessor funnels through Cell and CellData, so an index outside the grid yields an empty
 * QVariant instead of touching the vectors.
 */
#include "controls/grid/grid_model.h"

// The header row exists from the start, so rows_ is never empty and RowCount() is at least 1.
CGridModel::CGridModel(QObject* parent) : QAbstractTableModel(parent) { rows_.resize(1); }

void CGridModel::SetColumnCount(int columns) {
  beginResetModel();
  // A negative count becomes 0; every row, the header included, is resized, with new cells
  // default-constructed.
  columns_ = std::max(0, columns);
  for (auto& row : rows_) row.resize(columns_);
  endResetModel();
}

int CGridModel::AppendRow() {
  // The current body-row count is the model index of the new row: with 3 body rows rows_ holds 4,
  // the row is inserted at model row 3 and grid row 4 is returned.
  const int modelRow = static_cast<int>(rows_.size()) - 1;
  beginInsertRows(QModelIndex(), modelRow, modelRow);
  rows_.emplace_back(columns_);
  endInsertRows();
  return modelRow + 1;
}

void CGridModel::DeleteBodyRows() {
  // Only the header is left, so there is nothing to remove.
  if (rows_.size() <= 1) return;
  // Removes model rows 0..n-1, which are grid rows 1..n; the header row stays.
  beginRemoveRows(QModelIndex(), 0, static_cast<int>(rows_.size()) - 2);
  rows_.resize(1);
  endRemoveRows();
}

void CGridModel::SetRowCount(int rowsWithHeader) {
  // The header row cannot be dropped; 0 or less keeps only the header.
  rowsWithHeader = std::max(1, rowsWithHeader);
  if (rowsWithHeader == RowCount()) return;
  beginResetModel();
  rows_.resize(rowsWithHeader, std::vector<GridCell>(columns_));
  endResetModel();
}

bool CGridModel::IsValidCell(int row, int column) const {
  return row >= 0 && row < RowCount() && column >= 0 && column < columns_;
}

GridCell* CGridModel::Cell(int row, int column) {
  return IsValidCell(row, column) ? &rows_[row][column] : nullptr;
}

const GridCell* CGridModel::Cell(int row, int column) const {
  return IsValidCell(row, column) ? &rows_[row][column] : nullptr;
}

void CGridModel::CellChanged(int row, int column) {
  if (!IsValidCell(row, column)) return;
  // Row 0 is drawn by the view's header, so its change goes out as header data rather than item
  // data.
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, column, column);
  } else {
    const QModelIndex at = index(row - 1, column);
    emit dataChanged(at, at);
  }
}

int CGridModel::rowCount(const QModelIndex& parent) const {
  // A table has no children, and the header row is not counted as a model row.
  return parent.isValid() ? 0 : RowCount() - 1;
}

int CGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant CGridModel::CellData(const GridCell& cell, int role) {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return cell.text;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(cell.format);
    case Qt::FontRole:
      return cell.font ? QVariant::fromValue(*cell.font) : QVariant();
    case Qt::ForegroundRole:
      return cell.textColour ? QVariant::fromValue(*cell.textColour) : QVariant();
    case Qt::BackgroundRole:
      return cell.backgroundColour ? QVariant::fromValue(*cell.backgroundColour) : QVariant();
    case Qt::ToolTipRole:
      // Tool tips are never supplied from the cell.
      return QVariant();
    case kCheckBoxRole:
      return cell.checkBox;
    case Qt::CheckStateRole:
      // Only a cell with a check box reports a check state; the others return none, so no
      // indicator is drawn.
      return cell.checkBox ? QVariant(cell.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case kImageRole:
      return cell.image;
    case kCellDataRole:
      return cell.data;
    default:
      return QVariant();
  }
}

QVariant CGridModel::data(const QModelIndex& at, int role) const {
  const GridCell* cell = Cell(at.row() + 1, at.column());
  return cell ? CellData(*cell, role) : QVariant();
}

bool CGridModel::setData(const QModelIndex& at, const QVariant& value, int role) {
  GridCell* cell = Cell(at.row() + 1, at.column());
  // Only text edits are taken; other roles and indexes outside the grid are refused.
  if (!cell || role != Qt::EditRole) return false;
  cell->text = value.toString();
  emit dataChanged(at, at);
  return true;
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QVariant();
  const GridCell* cell = Cell(0, section);
  return cell ? CellData(*cell, role) : QVariant();
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& at) const {
  if (!at.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
