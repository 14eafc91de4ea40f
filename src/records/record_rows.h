#pragma once

#include "storage/database_text.h"

#include <string>
#include <vector>

namespace plendra {

// The texts of one row of a record list, in Windows-1251 as stored, and the record number
// line of its record, which the page uses to find the record again.
struct RecordRow {
    Lines cells;
    std::string number;
};

}  // namespace plendra
