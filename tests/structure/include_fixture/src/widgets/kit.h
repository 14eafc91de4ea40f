#pragma once

#include "app/frame.h"
#include "contacts/list.h"
#include "storage/text.h"

#include <QWidget>
