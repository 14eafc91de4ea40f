#include "records/record_list.h"

#include "widgets/main_context.h"

namespace plendra {

void DeleteSelectedRecord(const ReportView& view, MainContext& main, RecordKind kind,
                          const QString& noneSelected, const QString& question,
                          const std::function<Result<int>(DatabaseText&, RecordNumber)>& remove) {
    const std::optional<RecordNumber> number = SelectedRecord(view, main, noneSelected);
    if (!number ||
        !main.Services().messages.Ask(main.MainWindow(), QStringLiteral("Удаление"), question)) {
        return;
    }
    // Removed and saved as one change: when the save fails the record stays, in the text, the
    // file and the list.
    const bool removed = main.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
        if (const Result<int> count = remove(text, *number); !count) {
            return count.Error();
        }
        return {};
    });
    if (removed) {
        main.RefreshLists({kind});
    }
}

}  // namespace plendra
