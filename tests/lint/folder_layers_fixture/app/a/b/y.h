#pragma once
#include "app/a/p.h"
