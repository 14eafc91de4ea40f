/*
 * Packs the rows of a list into one text buffer with offsets, and shows them in a table widget
 * through a read-only model. Rows enter a table already decoded or as core bytes that are decoded
 * here; the view passes the table to its model, which makes a string only when a cell is drawn or
 * hovered. A refill may also be left waiting as a function. Whatever reads rows or selection
 * through the view runs that function first, so row numbers and keys refer to the refilled list.
 */
#include "widgets/report_view.h"

#include "widgets/cp1251.h"

#include <QFont>
#include <QHeaderView>
#include <QPalette>

#include <utility>

namespace plendra {

namespace {

// Windows-1251 to UTF-16, byte by byte, as FromCp1251 decodes each byte; empty when some byte
// does not decode to exactly one UTF-16 unit, and the table then decodes cell by cell.
const std::u16string& Cp1251Units() {
    static const std::u16string units = [] {
        std::string bytes(256, '\0');
        for (int byte = 0; byte < 256; ++byte) {
            bytes[std::size_t(byte)] = char(byte);
        }
        // Each byte value stands at its own position, so after decoding the position of a unit is
        // the byte it came from.
        const QString decoded = FromCp1251(bytes);
        return decoded.size() == 256 ? decoded.toStdU16String() : std::u16string();
    }();
    return units;
}

}  // namespace

// Measures first so that each buffer is allocated once, then appends. A single row with cells "ab"
// and "c" and key "7" gives the text "abc7", ends 2, 3, 4 and firsts 0, 3.
ReportTable::ReportTable(const std::vector<ReportRow>& rows) {
    std::size_t length = 0;
    std::size_t pieces = 0;
    for (const ReportRow& row : rows) {
        for (const QString& cell : row.cells) {
            length += std::size_t(cell.size());
        }
        length += std::size_t(row.key.size());
        pieces += std::size_t(row.cells.size()) + 1;
    }
    text_.reserve(length);
    ends_.reserve(pieces);
    firsts_.reserve(rows.size() + 1);
    const auto add = [this](const QString& piece) {
        text_.append(reinterpret_cast<const char16_t*>(piece.utf16()), std::size_t(piece.size()));
        ends_.push_back(std::uint32_t(text_.size()));
    };
    for (const ReportRow& row : rows) {
        for (const QString& cell : row.cells) {
            add(cell);
        }
        add(row.key);
        firsts_.push_back(std::uint32_t(ends_.size()));
    }
}

// Takes over the core's offsets instead of rebuilding them. The firsts count pieces, not
// characters, so they hold whichever way the text is decoded; the ends count bytes and may need
// rewriting.
ReportTable::ReportTable(RecordRows rows) : keyIsLastCell_(true) {
    const std::u16string& units = Cp1251Units();
    const std::string& bytes = rows.Text();
    ends_ = rows.TakeEnds();
    firsts_ = rows.TakeFirsts();
    if (!units.empty()) {
        // One unit per byte: the core's offsets hold for the decoded text as they are.
        text_.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Without the cast a byte above 127 would be a negative index where char is signed.
            text_[i] = units[static_cast<unsigned char>(bytes[i])];
        }
        return;
    }
    // Rewrites the ends in place from bytes to UTF-16 units. start keeps the old byte end before
    // it is overwritten: with ends 3 and 5, if the first piece decodes to 4 units and the second
    // to 2, start moves to 3 and 5 while the ends become 4 and 6.
    std::uint32_t start = 0;
    for (std::uint32_t& end : ends_) {
        const QString piece = FromCp1251(std::string_view(bytes).substr(start, end - start));
        start = end;
        text_.append(reinterpret_cast<const char16_t*>(piece.utf16()), std::size_t(piece.size()));
        end = std::uint32_t(text_.size());
    }
}

// The view points into the table's own buffer, so it must not outlive the table or a change of its
// text.
QStringView ReportTable::Piece(std::size_t piece) const {
    const std::uint32_t start = piece == 0 ? 0 : ends_[piece - 1];
    return QStringView(text_.data() + start, qsizetype(ends_[piece] - start));
}

// With firsts 0 and 3 the row has three pieces: three cells when the key is the last of them,
// otherwise two cells and the key.
int ReportTable::CellCount(int row) const {
    const std::size_t stored = Stored(row);
    return int(firsts_[stored + 1] - firsts_[stored]) - (keyIsLastCell_ ? 0 : 1);
}

QStringView ReportTable::Cell(int row, int cell) const {
    if (cell < 0 || cell >= CellCount(row)) {
        return {};
    }
    return Piece(firsts_[Stored(row)] + std::size_t(cell));
}

QStringView ReportTable::Key(int row) const {
    return Piece(firsts_[Stored(row) + 1] - 1);
}

ReportRow ReportTable::Row(int row) const {
    ReportRow copy;
    const int cells = CellCount(row);
    copy.cells.reserve(cells);
    for (int cell = 0; cell < cells; ++cell) {
        copy.cells.append(Cell(row, cell).toString());
    }
    copy.key = Key(row).toString();
    return copy;
}

// The parent must be a widget, because data() casts it to one for its palette and font.
ReportModel::ReportModel(QStringList columnTitles, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(columnTitles)) {}

// The reset makes attached views drop their selection and indexes, so a caller that wants the
// selection kept must note it beforehand.
void ReportModel::SetRows(ReportTable rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : rows_.RowCount();
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.RowCount()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return rows_.Cell(index.row(), index.column()).toString();
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            // An unset function is tested first, since calling it would throw. The row passed on
            // is numbered as shown, not as stored.
            if (!apart_ || !apart_(rows_, index.row())) {
                return {};
            }
            const auto* view = static_cast<const QWidget*>(QObject::parent());
            if (role == Qt::ForegroundRole) {
                return view->palette().color(QPalette::Disabled, QPalette::Text);
            }
            QFont struck = view->font();
            struck.setStrikeOut(true);
            return struck;
        }
        default:
            return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size()) {
        return titles_.at(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ReportView::SetRowsApart(ReportModel::RowApart apart) {
    model_->SetRowsApart(std::move(apart));
}

ReportView::ReportView(const QString& objectName, const QStringList& columnTitles,
                       const QList<int>& columnWidths, QWidget* parent)
    : QTableView(parent), model_(new ReportModel(columnTitles, this)) {
    setObjectName(objectName);
    // Must come before the widths below, which apply to columns the model provides; it also
    // creates the selection model the other functions use.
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

void ReportView::SetRows(ReportTable rows) {
    // A refill still waiting is older than these rows, and would replace them at the next read if
    // it were kept.
    waiting_ = nullptr;
    ShowRows(std::move(rows));
}

// Both callers empty waiting_ first; otherwise reading the selected key here would start another
// refill inside this one. When the key is gone from the new rows, nothing stays selected.
void ReportView::ShowRows(ReportTable rows) {
    // Column widths survive a model reset; the selection is found again by its key, since the
    // row index may have moved. Rows without a key name no record and are not followed.
    const std::optional<QString> selected = SelectedKey();
    model_->SetRows(std::move(rows));
    if (selected && !selected->isEmpty()) {
        SelectKey(*selected);
    }
}

void ReportView::SetRowsWhenNeeded(std::function<ReportTable()> make) {
    // A later call replaces a function still waiting, so several refills of a hidden list make
    // rows once. Whatever the function refers to must live until it runs.
    waiting_ = std::move(make);
    if (isVisible()) {
        MakeWaitingRows();
    }
}

void ReportView::MakeWaitingRows() const {
    if (!waiting_) {
        return;
    }
    // Taken out first: what the rows are made from may ask this list for its rows again.
    const std::function<ReportTable()> make = std::exchange(waiting_, nullptr);
    // The rows stand in for those a const reader asked for; no ReportView is ever const itself.
    const_cast<ReportView*>(this)->ShowRows(make());
}

void ReportView::showEvent(QShowEvent* event) {
    // Before the first paint: a list never shows rows older than its last refill.
    MakeWaitingRows();
    QTableView::showEvent(event);
}

int ReportView::RowCount() const {
    MakeWaitingRows();
    return model_->rowCount();
}

ReportRow ReportView::Row(int row) const {
    MakeWaitingRows();
    return model_->Rows().Row(row);
}

std::optional<int> ReportView::SelectedRow() const {
    MakeWaitingRows();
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
    // SelectedRow has already made any waiting rows, so the number fits this table. The key is
    // copied because ShowRows uses it after the table is replaced.
    return model_->Rows().Key(*row).toString();
}

void ReportView::SelectRow(int row) {
    MakeWaitingRows();
    selectRow(row);
}

// Searches from the top, so the first of several rows with the same key wins.
bool ReportView::SelectKey(const QString& key) {
    MakeWaitingRows();
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->Rows().Key(row) == key) {
            const QModelIndex first = model_->index(row, 0);
            // Moves the keyboard position along with the selection. The Rows flag extends it to
            // the full row, which SelectedRow needs, as it counts only rows selected in all
            // columns.
            selectionModel()->setCurrentIndex(
                first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(first);
            return true;
        }
    }
    return false;
}

// Of three rows, selecting the second gives the third's key and selecting the third gives the
// second's; a lone row has no neighbour.
std::optional<QString> ReportView::NeighbourKey() const {
    const std::optional<int> row = SelectedRow();
    if (!row) {
        return std::nullopt;
    }
    if (*row + 1 < model_->rowCount()) {
        return model_->Rows().Key(*row + 1).toString();
    }
    if (*row > 0) {
        return model_->Rows().Key(*row - 1).toString();
    }
    return std::nullopt;
}

void ReportView::SetTextColour(const QColor& colour) {
    // Starts from the current palette so that the other colours stay as they are.
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
}

void ReportView::SetBackgroundColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colour);
    // Set as well so that alternating rows, if switched on, share the one background.
    colours.setColor(QPalette::AlternateBase, colour);
    setPalette(colours);
}

}  // namespace plendra
