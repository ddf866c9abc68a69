#pragma once

// The layer-shell client API for C++. Its generated header names an argument `namespace`,
// a C++ keyword; the rename below touches only that parameter's name in the declarations.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
