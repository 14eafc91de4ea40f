/*
 * Collects fixed-length blocks from text that arrives in pieces. Add and Finish feed the splitter,
 * which passes lines to Line; there a line first joins the open blocks, full blocks are visited,
 * and then the line may open a block itself. Blocks can overlap, so several may be open at once.
 */
#include "storage/whole_blocks.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace plendra {

WholeBlockReader::WholeBlockReader(std::vector<RecordKind> kinds, Visit visit,
                                   std::vector<RecordKind> numbered, NumberVisit number)
    : visit_(std::move(visit)), number_(std::move(number)) {
    for (const RecordKind kind : kRecordKinds) {
        const bool block = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
        const bool isNumbered = std::find(numbered.begin(), numbered.end(), kind) != numbered.end();
        // Without a length Line could not tell when a block is full. Such a kind may still be in
        // numbered.
        if (block && TagsOf(kind).fixedLength == 0) {
            throw std::invalid_argument("WholeBlockReader: a kind without a fixed length");
        }
        if (block || isNumbered) {
            tags_.push_back({TagsOf(kind).open, kind, block, isNumbered});
        }
    }
}

void WholeBlockReader::Add(std::string_view bytes) {
    // Away from open blocks only a tag line matters, and every tag line starts with "<".
    splitter_.AddSelected(
        bytes, [this](std::string_view text, std::size_t) { Line(text); },
        [this] {
            // With a block open or a number awaited, the very next line is wanted, whatever it
            // starts with.
            return open_.empty() && !numberNext_ ? LineSplitter::kNone : splitter_.LineCount();
        });
}

void WholeBlockReader::Finish() {
    splitter_.Finish([this](std::string_view text, std::size_t) { Line(text); });
    // Blocks the text ended in are dropped without a visit.
    open_.clear();
}

void WholeBlockReader::Line(std::string_view text) {
    // Done before the tag test, so a tag line right after a numbered tag is handed over and still
    // counts as a tag.
    if (numberNext_) {
        number_(*numberNext_, text);
        numberNext_.reset();
    }
    bool closed = false;
    for (Open& block : open_) {
        block.bytes += text;
        block.ends.push_back(block.bytes.size());
        if (block.ends.size() == block.length) {
            blockLines_.clear();
            std::size_t start = 0;
            for (const std::size_t end : block.ends) {
                blockLines_.emplace_back(block.bytes.data() + start, end - start);
                start = end;
            }
            visit_(block.kind, blockLines_);
            closed = true;
        }
    }
    if (closed) {
        // Stable, to keep the remaining blocks oldest first.
        const auto done = std::stable_partition(open_.begin(), open_.end(), [](const Open& block) {
            return block.ends.size() < block.length;
        });
        std::move(done, open_.end(), std::back_inserter(spare_));
        open_.erase(done, open_.end());
    }
    if (text.empty() || text.front() != '<') {
        return;
    }
    const auto tag = std::find_if(tags_.begin(), tags_.end(),
                                  [text](const Tag& known) { return known.text == text; });
    if (tag == tags_.end()) {
        return;
    }
    if (tag->numbered) {
        numberNext_ = tag->kind;
    }
    if (tag->block) {
        Open block;
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        block.kind = tag->kind;
        block.length = TagsOf(tag->kind).fixedLength;
        // A reused block still holds its old lines; these assigns leave just the tag line, which
        // counts towards length.
        block.bytes.assign(text);
        block.ends.assign(1, text.size());
        open_.push_back(std::move(block));
    }
}

}  // namespace plendra
