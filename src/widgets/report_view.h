#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>

#include <optional>
#include <vector>

namespace plendra {

// One row of a report list: the texts of its columns and a key the page uses to find the
// record again (its record number, as text).
struct ReportRow {
    QStringList cells;
    QString key;
};

// Rows computed by the core, shown as they are given; sorting happens before SetRows.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    ReportModel(QStringList columnTitles, QObject* parent);

    void SetRows(std::vector<ReportRow> rows);
    const ReportRow& Row(int row) const { return rows_.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QStringList titles_;
    std::vector<ReportRow> rows_;
};

// The report-style list of a page: column titles, single row selection, grid lines and colours
// set from the header block.
class ReportView : public QTableView {
    Q_OBJECT
  public:
    ReportView(const QString& objectName, const QStringList& columnTitles,
               const QList<int>& columnWidths, QWidget* parent);

    // Shows rows in place of the rows shown; the selection stays on the row with the key that
    // was selected, wherever the new order puts it (a switched flag, a refill after a save).
    void SetRows(std::vector<ReportRow> rows);
    int RowCount() const;
    const ReportRow& Row(int row) const { return model_->Row(row); }
    std::optional<int> SelectedRow() const;
    // The key of the selected row, if a row is selected.
    std::optional<QString> SelectedKey() const;
    void SelectRow(int row);
    // Selects the row with key and shows it; false, and the selection as it was, when no row
    // has that key.
    bool SelectKey(const QString& key);
    // The key of the row that takes the selected row's place when that row goes: the row
    // below it, or above it for the last row.
    std::optional<QString> NeighbourKey() const;

    void SetTextColour(const QColor& colour);
    void SetBackgroundColour(const QColor& colour);

  private:
    ReportModel* model_;
};

}  // namespace plendra
