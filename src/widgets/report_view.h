#pragma once

#include "storage/record_rows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plendra {

// One row of a report list: the texts of its columns and a key the page uses to find the
// record again (its record number, as text).
struct ReportRow {
    QStringList cells;
    QString key;
};

// The rows of a report list, held compactly: every cell's text in one UTF-16 buffer with the
// end of each piece, and the order in which the list shows them. A list of a hundred thousand
// rows costs a few bytes per row beyond its text, and a QString is made only for a cell the
// view asks for. Rows are numbered in the order shown.
class ReportTable {
  public:
    ReportTable() = default;
    // The rows as given, each with its key.
    ReportTable(const std::vector<ReportRow>& rows);  // NOLINT: a list of rows is a table
    // Rows of the core, decoded from Windows-1251 in one pass; each row's last cell, the
    // record number, is also its key.
    explicit ReportTable(RecordRows rows);

    int RowCount() const { return int(firsts_.size() - 1); }
    int CellCount(int row) const;
    // Empty beyond the row's cells.
    QStringView Cell(int row, int cell) const;
    QStringView Key(int row) const;
    ReportRow Row(int row) const;

    // Puts the rows in the user locale's string order of their first cells; rows with equal
    // first cells keep their order.
    void SortByFirstColumn();
    // Shows the rows in an order the core computed: order[k] is the row, as given, shown k-th.
    void ShowInOrder(std::vector<std::uint32_t> order);

  private:
    std::size_t Stored(int row) const { return order_.empty() ? std::size_t(row) : order_[row]; }
    QStringView Piece(std::size_t piece) const;

    std::u16string text_;
    std::vector<std::uint32_t> ends_;
    // Row r's pieces are firsts_[r] to firsts_[r + 1] - 1 in storing order; the last is its key.
    std::vector<std::uint32_t> firsts_{0};
    // Rows of the core: the key is also the last cell. Otherwise it follows the cells.
    bool keyIsLastCell_ = false;
    // Shown row to stored row; empty while the rows are shown as stored.
    std::vector<std::uint32_t> order_;
};

// Rows computed by the core, shown as they are given; sorting happens before SetRows.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    ReportModel(QStringList columnTitles, QObject* parent);

    void SetRows(ReportTable rows);
    const ReportTable& Rows() const { return rows_; }
    // Rows for which apart is true are drawn apart, in the faint text colour and struck through
    // (the tasks that are done).
    using RowApart = std::function<bool(const ReportTable& rows, int row)>;
    void SetRowsApart(RowApart apart) { apart_ = std::move(apart); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QStringList titles_;
    ReportTable rows_;
    RowApart apart_;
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
    void SetRows(ReportTable rows);
    // Shows the rows make gives in place of the rows shown, as SetRows, but makes them only
    // when they are needed: at once while the list is shown, otherwise when it is next shown or
    // when anything asks for its rows or its selection (every function below). A refill of a
    // list the user does not see costs nothing until then, and the rows it gets are those of
    // the moment they are made, never older than the refill.
    void SetRowsWhenNeeded(std::function<ReportTable()> make);
    // Draws the rows apart for which apart is true, whatever rows the list shows.
    void SetRowsApart(ReportModel::RowApart apart);
    // Makes the rows that SetRowsWhenNeeded left waiting, if any.
    void MakeWaitingRows() const;
    bool RowsWaiting() const { return bool(waiting_); }

    int RowCount() const;
    // A copy of the row's texts: the list holds them packed.
    ReportRow Row(int row) const;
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

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowRows(ReportTable rows);

    ReportModel* model_;
    // The rows to make when they are needed (SetRowsWhenNeeded); empty when the rows shown are
    // up to date. Made from const functions, which read the rows they stand for.
    mutable std::function<ReportTable()> waiting_;
};

}  // namespace plendra
