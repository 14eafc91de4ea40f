#include "storage/database_text.h"

#include <atomic>
#include <iterator>
#include <stdexcept>

namespace plendra {

namespace {
std::ptrdiff_t Offset(std::size_t index) {
    return std::ptrdiff_t(index);
}
}  // namespace

void DatabaseText::Touch() {
    static std::atomic<std::uint64_t> last{0};
    revision_ = ++last;
}

void DatabaseText::Record(UndoStep step) {
    if (journal_) {
        journal_->push_back(std::move(step));
    }
}

void DatabaseText::SetLine(std::size_t index, std::string text) {
    std::string& line = lines_.at(index);
    if (journal_) {
        Record({UndoStep::Kind::Replaced, index, 1, {std::move(line)}});
    }
    line = std::move(text);
    Touch();
}

void DatabaseText::Clear() {
    Assign({});
}

void DatabaseText::Assign(plendra::Lines lines) {
    if (journal_) {
        Record({UndoStep::Kind::Reassigned, 0, 0, std::move(lines_)});
    }
    lines_ = std::move(lines);
    Touch();
}

void DatabaseText::Append(const plendra::Lines& block) {
    Insert(lines_.size(), block);
}

void DatabaseText::Erase(std::size_t first, std::size_t count) {
    if (first > lines_.size() || count > lines_.size() - first) {
        throw std::out_of_range("DatabaseText::Erase past the end");
    }
    const auto begin = lines_.begin() + Offset(first);
    const auto end = begin + Offset(count);
    if (journal_) {
        Record({UndoStep::Kind::Erased, first, count,
                plendra::Lines(std::make_move_iterator(begin), std::make_move_iterator(end))});
    }
    lines_.erase(begin, end);
    Touch();
}

void DatabaseText::Insert(std::size_t at, const plendra::Lines& block) {
    if (at > lines_.size()) {
        throw std::out_of_range("DatabaseText::Insert past the end");
    }
    lines_.insert(lines_.begin() + Offset(at), block.begin(), block.end());
    Record({UndoStep::Kind::Inserted, at, block.size(), {}});
    Touch();
}

void DatabaseText::Replace(std::size_t first, std::size_t count, const plendra::Lines& with) {
    Erase(first, count);
    Insert(first, with);
}

void DatabaseText::BeginChange() {
    if (journal_) {
        throw std::logic_error("DatabaseText: a change is already open");
    }
    journal_.emplace();
}

void DatabaseText::KeepChange() {
    journal_.reset();
}

void DatabaseText::UndoChange() {
    if (!journal_) {
        return;
    }
    std::vector<UndoStep> steps = std::move(*journal_);
    journal_.reset();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        switch (step->kind) {
            case UndoStep::Kind::Replaced:
                lines_[step->at] = std::move(step->lines.front());
                break;
            case UndoStep::Kind::Erased:
                lines_.insert(lines_.begin() + Offset(step->at),
                              std::make_move_iterator(step->lines.begin()),
                              std::make_move_iterator(step->lines.end()));
                break;
            case UndoStep::Kind::Inserted:
                lines_.erase(lines_.begin() + Offset(step->at),
                             lines_.begin() + Offset(step->at + step->count));
                break;
            case UndoStep::Kind::Reassigned:
                lines_ = std::move(step->lines);
                break;
        }
    }
    Touch();
}

}  // namespace plendra
