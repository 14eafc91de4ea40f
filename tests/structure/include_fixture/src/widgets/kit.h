#pragma once

#include "app/frame.h"
#include "storage/text.h"

#include <QWidget>
