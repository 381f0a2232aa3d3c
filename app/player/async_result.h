#pragma once

#include "core/util/async_result.h"
