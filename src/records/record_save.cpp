/*
 * Chooses between replacing an edited record and appending a new one, depending on whether edited
 * holds a number, and passes on the result.
 */
#include "records/record_save.h"

namespace plendra {

Result<RecordNumber> SaveRecord(DatabaseText& text, RecordKind kind,
                                std::optional<RecordNumber> edited, const Lines& fields,
                                const std::filesystem::path& counterBase) {
    if (edited) {
        return ReplaceRecord(text, kind, *edited, fields, counterBase);
    }
    return AppendNewRecord(text, kind, fields, counterBase);
}

}  // namespace plendra
