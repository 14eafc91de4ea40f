#pragma once

#include "storage/blocks.h"

namespace plendra {

// Opens the five record editors, which the windows of other subsystems cannot reach.
class RecordEditors {
  public:
    virtual ~RecordEditors() = default;

    // The editor of a kind for a new record (the pages' "Новый" drop-down menu).
    virtual void OpenNewRecordEditor(RecordKind kind) = 0;
    // The editor of a kind on the stored record with that number (the pages' "Edit" and the
    // searches).
    virtual void OpenRecordEditor(RecordKind kind, RecordNumber number) = 0;
};

}  // namespace plendra
