/*
 * Recycles shared-memory buffers for one surface. The caller reports changes, acquires a buffer,
 * redraws its stale region and attaches it; the release event then makes it free again, or
 * destroys it if the size has moved on. Each buffer gathers its own stale region, since each last
 * showed a different picture.
 */
#include "ShmBufferPool.h"

#include "ShmBuffer.h"

#include <wayland-client.h>

#include <algorithm>

#include <sys/mman.h>

namespace {

// A region's rectangles do not overlap, so their areas add up exactly.
long long area(const QRegion& region) {
    long long pixels = 0;
    for (const QRect& rect : region)
        pixels += (long long)rect.width() * rect.height();
    return pixels;
}

} // namespace

struct ShmBufferPool::Callbacks {
    static void release(void* data, wl_buffer*) {
        auto* buffer = static_cast<Buffer*>(data);
        // Taken first because forget() destroys `buffer`, which must not be touched after that.
        ShmBufferPool* pool = buffer->pool;
        buffer->held = false;
        // One of an earlier size goes as soon as the compositor lets go of it.
        if (buffer->size != pool->size_)
            pool->forget(buffer);
        if (pool->onReleased_)
            pool->onReleased_();
    }
    static constexpr wl_buffer_listener listener{release};
};

ShmBufferPool::Buffer::~Buffer() {
    if (handle)
        wl_buffer_destroy(handle);
    if (memory)
        munmap(memory, bytes);
}

ShmBufferPool::ShmBufferPool(wl_shm* shm, int capacity) : shm_(shm), capacity_(std::max(1, capacity)) {}

ShmBufferPool::~ShmBufferPool() = default;

void ShmBufferPool::changed(const QRegion& region) {
    // Held buffers are included, as they will be drawn again later. A buffer that sat out two
    // changes is stale in both regions.
    for (const auto& buffer : buffers_)
        buffer->stale += region;
}

ShmBufferPool::Buffer* ShmBufferPool::acquire(QSize size) {
    if (size.isEmpty())
        return nullptr;
    if (size != size_) {
        size_ = size;
        // Those of the old size the compositor does not hold go now.
        std::erase_if(buffers_, [&](const auto& buffer) { return !buffer->held; });
    }
    // The free buffer with the least to draw again: the one that showed last.
    Buffer* best = nullptr;
    for (const auto& buffer : buffers_) {
        // Buffers of an old size can still be listed here while held.
        if (buffer->held || buffer->size != size)
            continue;
        if (!best || area(buffer->stale) < area(best->stale))
            best = buffer.get();
    }
    // Held buffers of an old size count too: with a capacity of 3 and three of them held, this
    // gives null until one is released.
    if (best || int(buffers_.size()) >= capacity_)
        return best;

    auto buffer = std::make_unique<Buffer>();
    buffer->pool = this;
    buffer->size = size;
    buffer->bytes = size_t(size.width()) * 4 * size_t(size.height());
    buffer->handle = createShmBuffer(shm_, size, &buffer->memory);
    if (!buffer->handle)
        return nullptr;
    // The listener keeps this raw pointer, which stays good as the vector grows because the Buffer
    // itself never moves.
    wl_buffer_add_listener(buffer->handle, &Callbacks::listener, buffer.get());
    buffer->image = QImage(static_cast<uchar*>(buffer->memory), size.width(), size.height(),
                           size.width() * 4, QImage::Format_ARGB32_Premultiplied);
    buffer->stale = QRegion(0, 0, size.width(), size.height());
    ++made_;
    return buffers_.emplace_back(std::move(buffer)).get();
}

void ShmBufferPool::attach(Buffer* buffer, wl_surface* surface) {
    // Clears everything, so a change has to be reported before the drawing it calls for; one
    // reported between drawing and attaching would be lost for this buffer.
    buffer->stale = QRegion();
    buffer->held = true;
    wl_surface_attach(surface, buffer->handle, 0, 0);
}

void ShmBufferPool::forget(Buffer* buffer) {
    std::erase_if(buffers_, [&](const auto& alive) { return alive.get() == buffer; });
}
