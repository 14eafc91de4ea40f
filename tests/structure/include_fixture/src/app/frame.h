#pragma once

#include "contacts/page.h"
#include "records/page.h"
#include "widgets/kit.h"
