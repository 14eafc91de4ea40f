#pragma once

#include "storage/text.h"
