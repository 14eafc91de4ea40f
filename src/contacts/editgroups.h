#pragma once

#include "widgets/name_list_editor.h"

namespace plendra {

// The groups editor: the "<groups>" block, one group per line.
class TForm23 : public NameListEditor {
    Q_OBJECT
  public:
    TForm23(MainContext& main, DatabaseChanges& changes);
};

}  // namespace plendra
