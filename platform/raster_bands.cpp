// The band scheduler: the triangles of a flush sorted into bands of rows,
// each band drawn by one thread, its triangles in drawing order.
#include "platform/raster_internal.h"

namespace plat {

using namespace raster;

namespace {

// Rasterizes the rows of t that lie in rows first..last.
void draw_band_rows(const TriRec& t, const DrawState& ds, const Frame& fb, int first, int last) {
    const int y = std::max(first, t.y), stop = std::min(t.yend, last);
    if (y > stop) return;
    Walk w[3];
    for (int i = 0; i < 3; ++i) w[i] = t.w[i].after(y - t.y);
    if (ds.packed >= 0) {
        (ds.wide ? kPackedRowsAvx2 : kPackedRows)[ds.packed | (ds.c.fog && !t.no_fog ? 1 : 0)](t, w, y, ds, fb, stop);
    } else {
        draw_rows_general(t, w, y, ds, fb, stop);
    }
}

}  // namespace

void RasterDevice::Impl::sort_into_bands() {
    band_start.assign(static_cast<size_t>(bands) + 1, 0);
    for (const auto& r : rows)
        for (int b = (r.first - first_band) / kBandRows; b <= (r.second - first_band) / kBandRows; ++b)
            ++band_start[static_cast<size_t>(b) + 1];
    for (int b = 0; b < bands; ++b) band_start[b + 1] += band_start[b];
    band_tris.resize(band_start[bands]);
    std::vector<uint32_t> fill(band_start.begin(), band_start.end() - 1);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int b = (rows[i].first - first_band) / kBandRows; b <= (rows[i].second - first_band) / kBandRows; ++b)
            band_tris[fill[b]++] = static_cast<uint32_t>(i);
}

void RasterDevice::Impl::draw_bands() {
    for (int b = next_band++; b < bands; b = next_band++) {
        const int first = first_band + b * kBandRows, last = first + kBandRows - 1;
        if (clear_bands) {
            const size_t w = static_cast<size_t>(fb->width);
            const int end = std::min(last + 1, fb->height);
            std::fill(fb->depth + static_cast<size_t>(first) * w, fb->depth + static_cast<size_t>(end) * w, 0.0f);
        }
        for (uint32_t k = band_start[b]; k < band_start[b + 1]; ++k) {
            const TriRec& t = tris[band_tris[k]];
            draw_band_rows(t, states[t.state], *fb, first, last);
        }
    }
}

void RasterDevice::Impl::worker(int seen) {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
        wake.wait(lock, [&] { return quit || generation != seen; });
        if (quit) return;
        seen = generation;
        lock.unlock();
        draw_bands();
        lock.lock();
        if (--busy == 0) idle.notify_all();
    }
}

void RasterDevice::Impl::run(int threads) {
    // A new thread takes part from the next generation on: had it started
    // from 0 it could run a past generation and take a count of `busy` that
    // was never given to it, and `busy` could then pass 0 unseen.
    while (static_cast<int>(workers.size()) < threads - 1) {
        const int seen = generation;  // only this thread changes it
        workers.emplace_back([this, seen] { worker(seen); });
    }
    {
        std::lock_guard<std::mutex> lock(mu);
        busy = static_cast<int>(workers.size());
        ++generation;
    }
    wake.notify_all();
    draw_bands();
    std::unique_lock<std::mutex> lock(mu);
    idle.wait(lock, [&] { return busy == 0; });
}

RasterDevice::Impl::~Impl() {
    {
        std::lock_guard<std::mutex> lock(mu);
        quit = true;
    }
    wake.notify_all();
    for (auto& t : workers) t.join();
}

void RasterDevice::set_threads(int n) {
    flush();
    threads_ = std::clamp(n, 1, 64);
}

void RasterDevice::flush() {
    Impl& m = *impl_;
    if (!m.tris.empty()) {
        const Frame fb{target_->pixels(), depth_.data(), width_, height_};
        int first = height_, last = -1;
        for (const TriRec& t : m.tris) {
            first = std::min(first, t.y);
            last = std::max(last, t.yend);
        }
        // Band by band, every triangle in drawing order: the rows of a band
        // stay in the cache while all their triangles are drawn.
        m.fb = &fb;
        m.first_band = first - first % kBandRows;
        m.bands = (last - m.first_band) / kBandRows + 1;
        m.next_band = 0;
        m.sort_into_bands();
        // A pending clear: the rows outside the bands now, the bands' own
        // rows by their threads.
        m.clear_bands = m.clear_pending;
        if (m.clear_pending) {
            const size_t w = static_cast<size_t>(width_);
            const int end = std::min(m.first_band + m.bands * kBandRows, height_);
            std::fill(depth_.begin(), depth_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(m.first_band) * w), 0.0f);
            std::fill(depth_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(end) * w), depth_.end(), 0.0f);
        }
        if (threads_ > 1 && m.bands > 1) {
            m.run(std::min(threads_, m.bands));
        } else {
            m.draw_bands();
        }
    }
    if (m.clear_pending && !m.clear_bands) std::fill(depth_.begin(), depth_.end(), 0.0f);
    m.clear_pending = m.clear_bands = false;
    m.tris.clear();
    m.rows.clear();
    m.states.clear();
    for (Texture* t : m.textures)
        if (t->pending_user == this) t->pending_user = nullptr;
    m.textures.clear();
    state_dirty_ = true;
}

}  // namespace plat
