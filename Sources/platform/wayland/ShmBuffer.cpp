// The memory is mapped here only while Qt draws into it: the compositor maps the pool
// itself, and a buffer outlives both its pool and the descriptor.
#include "ShmBuffer.h"

#include "viewporter-client-protocol.h"

#include <QImage>

#include <wayland-client.h>

#include <algorithm>
#include <map>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The buffers makeShmBuffer() made that the compositor holds, with the shared memory each
// came from. Only the event loop's thread makes and releases them.
std::multimap<wl_shm*, wl_buffer*>& heldBuffers() {
    static std::multimap<wl_shm*, wl_buffer*> held;
    return held;
}

void forget(wl_shm* shm, wl_buffer* buffer) {
    auto [first, last] = heldBuffers().equal_range(shm);
    for (auto it = first; it != last; ++it) {
        if (it->second == buffer) {
            heldBuffers().erase(it);
            return;
        }
    }
}

void bufferRelease(void* shm, wl_buffer* buffer) {
    forget(static_cast<wl_shm*>(shm), buffer);
    wl_buffer_destroy(buffer);
}

constexpr wl_buffer_listener bufferListener{bufferRelease};

} // namespace

wl_buffer* createShmBuffer(wl_shm* shm, QSize size, void** pixels) {
    const int stride = size.width() * 4;
    const size_t bytes = size_t(stride) * size_t(size.height());
    const int fd = memfd_create("tidymote", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, off_t(bytes)) < 0) {
        ::close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                                  WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    *pixels = memory;
    return buffer;
}

wl_buffer* makeShmBuffer(wl_shm* shm, QSize size, const std::function<void(QImage&)>& fill) {
    void* pixels = nullptr;
    wl_buffer* buffer = createShmBuffer(shm, size, &pixels);
    if (!buffer)
        return nullptr;
    {
        QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), size.width() * 4,
                     QImage::Format_ARGB32_Premultiplied);
        fill(image);
    }
    munmap(pixels, size_t(size.width()) * 4 * size_t(size.height()));
    wl_buffer_add_listener(buffer, &bufferListener, shm);
    heldBuffers().emplace(shm, buffer);
    return buffer;
}

void destroyShmBuffers(wl_shm* shm) {
    auto [first, last] = heldBuffers().equal_range(shm);
    for (auto it = first; it != last; ++it)
        wl_buffer_destroy(it->second);
    heldBuffers().erase(shm);
}

namespace {

// `n` without its factors of two.
int oddPart(int n) {
    while (n > 1 && n % 2 == 0)
        n /= 2;
    return std::max(1, n);
}

} // namespace

bool attachColor(wl_shm* shm, wl_surface* surface, wp_viewport* viewport, QSize size,
                 const QColor& color, QSize pixels) {
    // One pixel stretched over a whole output comes up short on some compositors: the
    // inverse of a stretch by 2560 rounds up in 16.16 fixed point, and the last 40 columns
    // stay uncovered.
    const QSize bufferSize = !viewport        ? size
                             : pixels.isEmpty() ? QSize(1, 1)
                                                : QSize(oddPart(pixels.width()), oddPart(pixels.height()));
    wl_buffer* buffer = makeShmBuffer(shm, bufferSize, [&](QImage& image) { image.fill(color); });
    if (!buffer)
        return false;
    if (viewport)
        wp_viewport_set_destination(viewport, size.width(), size.height());
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, size.width(), size.height());
    return true;
}
