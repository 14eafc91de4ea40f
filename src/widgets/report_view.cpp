#include "widgets/report_view.h"

#include <QHeaderView>

namespace plendra {

ReportModel::ReportModel(QStringList columnTitles, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(columnTitles)) {}

void ReportModel::SetRows(std::vector<ReportRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const QStringList& cells = rows_.at(size_t(index.row())).cells;
    return index.column() < cells.size() ? cells.at(index.column()) : QString();
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size()) {
        return titles_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

ReportView::ReportView(const QString& objectName, const QStringList& columnTitles,
                       const QList<int>& columnWidths, QWidget* parent)
    : QTableView(parent), model_(new ReportModel(columnTitles, this)) {
    setObjectName(objectName);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsMovable(false);
    for (int column = 0; column < columnWidths.size(); ++column) {
        setColumnWidth(column, columnWidths.at(column));
    }
}

void ReportView::SetRows(std::vector<ReportRow> rows) {
    // Column widths survive a model reset; the selection is found again by its key, since the
    // row index may have moved. Rows without a key name no record and are not followed.
    const std::optional<QString> selected = SelectedKey();
    model_->SetRows(std::move(rows));
    if (selected && !selected->isEmpty()) {
        SelectKey(*selected);
    }
}

int ReportView::RowCount() const {
    return model_->rowCount();
}

std::optional<int> ReportView::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.first().row();
}

std::optional<QString> ReportView::SelectedKey() const {
    const std::optional<int> row = SelectedRow();
    if (!row) {
        return std::nullopt;
    }
    return model_->Row(*row).key;
}

void ReportView::SelectRow(int row) {
    selectRow(row);
}

bool ReportView::SelectKey(const QString& key) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->Row(row).key == key) {
            const QModelIndex first = model_->index(row, 0);
            selectionModel()->setCurrentIndex(
                first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(first);
            return true;
        }
    }
    return false;
}

std::optional<QString> ReportView::NeighbourKey() const {
    const std::optional<int> row = SelectedRow();
    if (!row) {
        return std::nullopt;
    }
    if (*row + 1 < model_->rowCount()) {
        return model_->Row(*row + 1).key;
    }
    if (*row > 0) {
        return model_->Row(*row - 1).key;
    }
    return std::nullopt;
}

void ReportView::SetTextColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
}

void ReportView::SetBackgroundColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colour);
    colours.setColor(QPalette::AlternateBase, colour);
    setPalette(colours);
}

}  // namespace plendra
