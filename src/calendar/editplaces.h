#pragma once

#include "widgets/name_list_editor.h"

namespace plendra {

// The places list editor: the "<places>" block, one place per line.
class TForm6 : public NameListEditor {
    Q_OBJECT
  public:
    TForm6(MainContext& main, DatabaseChanges& changes);
};

}  // namespace plendra
