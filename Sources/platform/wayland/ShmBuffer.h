#pragma once

#include <QColor>
#include <QSize>

#include <functional>

class QImage;
struct wl_buffer;
struct wl_shm;
struct wl_surface;
struct wp_viewport;

// The pixels our Wayland surfaces show: buffers in memory shared with the compositor,
// drawn with Qt, each destroying itself once the compositor has let go of it, or when its
// connection closes (see destroyShmBuffers).

// A buffer of `size`, premultiplied ARGB, in shared memory of its own, which is left mapped
// at `*pixels` (a row every size.width() * 4 bytes) for the caller to unmap. Null, and
// nothing mapped, when no shared memory could be had.
wl_buffer* createShmBuffer(wl_shm* shm, QSize size, void** pixels);

// A buffer of `size` whose pixels (premultiplied ARGB) `fill` draws. Null when no shared
// memory could be had.
wl_buffer* makeShmBuffer(wl_shm* shm, QSize size, const std::function<void(QImage&)>& fill);

// Destroys the buffers makeShmBuffer() made from `shm` that the compositor still holds: the
// ones surfaces show when they go, whose release nobody reads once the connection closes.
// A proxy alive at wl_display_disconnect() is never freed.
void destroyShmBuffers(wl_shm* shm);

// Attaches to `surface`, `size` large, a buffer all of `color`, and marks it damaged; the
// caller commits. Where the compositor can scale (`viewport`), that is a few pixels
// stretched over the surface; a whole surface's worth of pixels otherwise. `pixels`, where
// known, is how many of the output's pixels the surface spans: the buffer is then that
// divided by a power of two, a stretch that a compositor's fixed-point scaling reproduces
// exactly, to the last pixel row. False, and nothing attached, when no buffer could be had.
bool attachColor(wl_shm* shm, wl_surface* surface, wp_viewport* viewport, QSize size,
                 const QColor& color, QSize pixels = {});
