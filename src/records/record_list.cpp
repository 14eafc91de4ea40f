#include "records/record_list.h"

#include "widgets/main_context.h"

namespace plendra {

void DeleteSelectedRecord(const ReportView& view, MainContext& main, const QString& noneSelected,
                          const QString& question,
                          const std::function<Result<int>(DatabaseText&, RecordNumber)>& remove) {
    const std::optional<RecordNumber> number = SelectedRecord(view, main, noneSelected);
    if (!number ||
        !main.Services().messages.Ask(main.MainWindow(), QStringLiteral("Удаление"), question)) {
        return;
    }
    if (const Result<int> removed = remove(main.Database(), *number); !removed) {
        ShowError(main, removed.Error());
        return;
    }
    main.RefreshAllLists();
    main.SaveDatabase();
}

}  // namespace plendra
