#pragma once
#include "app/a/b/y.h"
