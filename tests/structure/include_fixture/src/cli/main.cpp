#include "cli/io.h"
#include "storage/text.h"
#include "widgets/kit.h"
