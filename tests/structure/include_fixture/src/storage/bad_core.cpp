#include "widgets/kit.h"
#include "storage/text.h"
