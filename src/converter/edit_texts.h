#pragma once

#include <string>
#include <vector>

namespace plendra {

// The new text of one converter edit, named by its control name (UTF-8 text).
struct EditText {
    std::string edit;
    std::string text;

    bool operator==(const EditText&) const = default;
};

using EditTexts = std::vector<EditText>;

}  // namespace plendra
