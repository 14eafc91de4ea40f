#include "contacts/page.h"

#include "app/frame.h"
#include "records/page.h"
