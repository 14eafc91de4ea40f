#include "contacts/list.h"
