#pragma once

#include "storage/result.h"
