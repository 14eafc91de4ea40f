#include "storage/text.h"
