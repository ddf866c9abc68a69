#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_shm;
struct wl_surface;

// The buffers one surface shows in turn, in memory shared with the compositor. A buffer
// the compositor still holds (attached and not released yet) is never drawn into; one it
// has let go is drawn again, but only where the picture changed since that buffer last
// showed it. So a picture that changes in a few places costs those places, and a surface
// whose compositor lets go of each buffer as soon as it has copied it (most do, for shared
// memory) needs a single buffer.
//
// Each buffer keeps its memory mapped for as long as it lives. Buffers of another size are
// let go at the next acquire(), those the compositor still holds once it releases them.
class ShmBufferPool {
public:
    // A buffer ready to be drawn into. `image` is its memory, premultiplied ARGB; `stale` is
    // where it differs from the picture as changed(): draw there, then attach it.
    struct Buffer;

    // Buffers from `shm`, at most `capacity` of them alive at once.
    explicit ShmBufferPool(wl_shm* shm, int capacity = 3);
    ~ShmBufferPool();
    ShmBufferPool(const ShmBufferPool&) = delete;
    ShmBufferPool& operator=(const ShmBufferPool&) = delete;

    // Runs whenever the compositor lets go of a buffer: one may be free again.
    void setOnReleased(std::function<void()> onReleased) { onReleased_ = std::move(onReleased); }

    // The picture changed in `region`, in buffer pixels: every buffer must be drawn there
    // again before it shows.
    void changed(const QRegion& region);

    // A free buffer of `size` pixels, the one with the least to draw again, made if there is
    // none and fewer than the capacity are alive; null when the compositor holds them all
    // (wait for onReleased) or no shared memory could be had. A new buffer is stale all
    // over.
    Buffer* acquire(QSize size);
    // Attaches `buffer`, drawn where it was stale, to `surface`; the caller damages and
    // commits. The compositor holds it from now on, until it releases it.
    void attach(Buffer* buffer, wl_surface* surface);

    // How many buffers are alive, those the compositor still holds included.
    int alive() const { return int(buffers_.size()); }
    // How many buffers this pool has ever made.
    int made() const { return made_; }

private:
    struct Callbacks;

    void forget(Buffer* buffer);

    wl_shm* const shm_;
    const int capacity_;
    QSize size_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::function<void()> onReleased_;
    int made_ = 0;
};

struct ShmBufferPool::Buffer {
    ~Buffer();

    ShmBufferPool* pool = nullptr;
    wl_buffer* handle = nullptr;
    void* memory = nullptr;
    size_t bytes = 0;
    QSize size;
    QImage image;
    QRegion stale;
    // Attached, and not released by the compositor yet.
    bool held = false;
};
