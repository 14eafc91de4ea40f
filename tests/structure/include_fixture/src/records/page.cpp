#include "records/page.h"

#include "contacts/list.h"
#include "contacts/page.h"
#include "widgets/kit.h"
