#pragma once

#include "widgets/name_list_editor.h"

namespace plendra {

// The categories list editor: the "<categories>" block, one category per line.
class TForm7 : public NameListEditor {
    Q_OBJECT
  public:
    TForm7(MainContext& main, DatabaseChanges& changes);
};

}  // namespace plendra
