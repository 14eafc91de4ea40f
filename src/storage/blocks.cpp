#include "storage/blocks.h"

#include <array>

namespace plendra {

BlockTags TagsOf(RecordKind kind) {
    switch (kind) {
        case RecordKind::Contact:
            return {"<contact>", "</contact>", 26};
        case RecordKind::Note:
            return {"<note>", "</note>", 0};
        case RecordKind::Calendar:
            return {"<calendar>", "</calendar>", 20};
        case RecordKind::Link:
            return {"<link>", "</link>", 7};
        case RecordKind::Task:
            return {"<todo>", "</todo>", 9};
    }
    return {};
}

BlockTags TagsOf(ListKind kind) {
    switch (kind) {
        case ListKind::Groups:
            return {"<groups>", "</groups>", 0};
        case ListKind::Categories:
            return {"<categories>", "</categories>", 0};
        case ListKind::Places:
            return {"<places>", "</places>", 0};
    }
    return {};
}

std::optional<std::string_view> MatchingTagLine(std::string_view text) {
    static constexpr std::array<std::string_view, 8> kOpeningTags = {
        "<contact>", "<note>", "<calendar>", "<link>", "<todo>",
        "<groups>",  "<categories>", "<places>"};
    for (std::string_view tag : kOpeningTags) {
        if (text == tag) {
            return tag;
        }
    }
    return std::nullopt;
}

}  // namespace plendra
