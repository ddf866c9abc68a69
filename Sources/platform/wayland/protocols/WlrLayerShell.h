#pragma once

// The layer-shell client API for C++. Its generated header names an argument `namespace`,
// a C++ keyword, so that word is renamed while the header is read. What the header
// includes comes first, so that the rename reaches nothing else.
#include <cstddef>
#include <cstdint>
#include <wayland-client.h>

#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
