#include "storage/text.h"
#include "widgets/kit.h"
