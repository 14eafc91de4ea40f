#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <functional>
#include <vector>

namespace plendra {

// The one way a window changes the database text, and the main window's lists that show a
// change once it is kept.
class DatabaseChanges {
  public:
    virtual ~DatabaseChanges() = default;

    // Every command that changes the database text goes through here: runs change, then saves
    // the text. The change is kept only when both succeeded; otherwise the text is exactly as
    // before and the error is shown in its box ("Ошибка!" for a failed save). Refreshing the
    // lists that changed is the caller's, on true; an editor stays open on false. Nothing
    // else writes the database text to the user's file.
    virtual bool ChangeDatabase(const std::function<Result<void>(DatabaseText&)>& change) = 0;
    // After a change: fills again the lists of the kinds it touched, and the contacts list too
    // while it shows rows that are not the database's contacts, as a refill of every list
    // would. The other lists are left as they are, showing what they showed.
    virtual void RefreshLists(const std::vector<RecordKind>& kinds) = 0;
    // Selects the row of the record with number in the list of its page (after a save, the
    // record under its new number); the other lists keep their selection.
    virtual void SelectRecord(RecordNumber number) = 0;
};

}  // namespace plendra
