#pragma once

#include "storage/structure_check.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace plendra::cli {

// Says where decoding a Base64 file stopped, in its own lines and columns counted from 1.
void ReportDecodingStop(const std::string& file, std::size_t line, std::size_t column);

// What check says of the text of file once it was read: every structural problem with its line
// (counted from 0, as the header lines are numbered), or, when the text was read whole and
// has none, one summary line with the records of each kind, form telling what else was
// checked ("зашифрован, фрагментов 3"). The exit code.
int ReportStructure(const std::string& file, const StructureReport& report, bool readWhole,
                    std::string_view form = {});

}  // namespace plendra::cli
