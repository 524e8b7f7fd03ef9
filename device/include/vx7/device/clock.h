#pragma once
// The Clock lives in vx7/base/clock.h. This header only keeps the window code that still
// includes it building; delete it once those includes name the base header.

#include "vx7/base/clock.h"
