// WAV and RAW streams: PCM data from a file or from memory, played from one
// sound buffer that holds it all (static) or, streaming, three one-second
// segments that the mixer thread refills as the sound goes round.
//
// Both kinds share this code; `wav` marks where they differ. Locks: the
// registry's before the stream's. The end-of-data timer may be killed with
// either held: its callback waits for them only until it is cancelled.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/ga_internal.h"
#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace {
// Formats the sound device plays: the highest byte rate of 100 kHz stereo
// 16-bit bounds the segment size a file may ask for.
constexpr uint32_t kMaxBytesPerSec = 100000u * 4u;

// End timers of every stream are numbered from one counter, so a timer left
// from an object freed never matches one made at the same address.
std::atomic<uint32_t> g_end_generations{0};

using Lock = std::lock_guard<plat::RecursiveMutex>;
}  // namespace

struct st_GA_PCMSTATE {
    void* stream = nullptr;  // the public object
    bool wav = false;
    GAUDIO1* device = nullptr;

    std::FILE* file = nullptr;
    const uint8_t* memory = nullptr;
    uint32_t source_size = 0;
    uint32_t read_offset = 0;  // of the source

    GA_WAVEFORMAT format{};  // WAV: the "fmt " chunk; RAW: the caller's, as Initialize found it
    uint32_t data_start = 0;
    uint32_t data_size = 0;

    std::unique_ptr<plat::SoundBuffer> buffer;
    plat::AutoResetEvent events[3];
    uint32_t segment = 0;  // bytes
    int order[3] = {0, 1, 2};  // first = the segment filled last

    std::atomic<bool> playing{false};
    int64_t play_offset = 0;
    bool end_of_data = false, just_sought = false, streaming = false;
    std::atomic<bool> initialized{false};  // read before any lock is taken
    plat::RecursiveMutex lock;  // kept across Erase, like the state itself
    // The pending end-of-data timer: its id, its number, and the flag its
    // callback reads while it waits for the locks.
    plat::TimerId end_timer = 0;
    uint32_t end_generation = 0;
    std::shared_ptr<std::atomic<bool>> end_cancelled;

    // Takes the pending end timer off the stream (lock held) and returns it
    // for killing; its callback, begun or not, will do nothing.
    plat::TimerId take_end_timer() {
        if (end_cancelled) end_cancelled->store(true);
        end_cancelled.reset();
        const plat::TimerId id = end_timer;
        end_timer = 0;
        end_generation = ++g_end_generations;
        return id;
    }

    int32_t OutputMode = 0, SourceType = 0, Flags = 0;
    uint32_t MemorySize = 0;
    std::string FileName;
    const void* MemoryData = nullptr;

    // Back to a fresh state (lock held). A pending end timer is killed.
    void clear() {
        if (const plat::TimerId id = take_end_timer()) plat::timer_kill(id);
        buffer.reset();  // waits for a notification under way
        for (auto& e : events) e.reset();
        if (file) std::fclose(file);
        file = nullptr;
        memory = nullptr;
        source_size = read_offset = 0;
        format = GA_WAVEFORMAT{};
        data_start = data_size = segment = 0;
        order[0] = 0, order[1] = 1, order[2] = 2;
        playing = false;
        play_offset = 0;
        end_of_data = just_sought = streaming = false;
        initialized = false;
        OutputMode = SourceType = Flags = 0;
        MemorySize = 0;
        FileName.clear();
        MemoryData = nullptr;
    }
};

namespace {

// --- the source ------------------------------------------------------------

uint32_t read_at(st_GA_PCMSTATE* st, uint32_t offset, void* dst, uint32_t n) {
    if (offset >= st->source_size) return 0;
    n = std::min(n, st->source_size - offset);
    if (st->memory) {
        std::memcpy(dst, st->memory + offset, n);
        return n;
    }
    if (!st->file || std::fseek(st->file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return static_cast<uint32_t>(std::fread(dst, 1, n, st->file));
}

void seek_source(st_GA_PCMSTATE* st, uint32_t data_offset) {
    st->read_offset = st->data_start + std::min(data_offset, st->data_size);
}

// Reads at most up to the end of the data.
uint32_t read_source(st_GA_PCMSTATE* st, uint8_t* dst, uint32_t n) {
    const uint32_t end = st->data_start + st->data_size;
    if (st->read_offset >= end) return 0;
    n = std::min(n, end - st->read_offset);
    const uint32_t got = read_at(st, st->read_offset, dst, n);
    st->read_offset += got;
    return got;
}

// The first place at or after the read offset where `tag` occurs; the read
// offset is left at the tag.
bool find_chunk(st_GA_PCMSTATE* st, const char* tag) {
    std::vector<uint8_t> block(4096 + 3);
    uint32_t at = st->read_offset;
    while (at + 4 <= st->source_size) {
        const uint32_t got = read_at(st, at, block.data(), static_cast<uint32_t>(block.size()));
        if (got < 4) return false;
        for (uint32_t i = 0; i + 4 <= got; ++i) {
            if (std::memcmp(block.data() + i, tag, 4) == 0) {
                st->read_offset = at + i;
                return true;
            }
        }
        at += got - 3;
    }
    return false;
}

// --- the buffer ------------------------------------------------------------

// Data, or silence when `src` is null, copied into the sound buffer.
bool write_buffer(st_GA_PCMSTATE* st, uint32_t offset, const uint8_t* src, uint32_t n) {
    if (n == 0) return true;
    if (src) return st->buffer->write(offset, src, n);
    const std::vector<uint8_t> silence(n, st->format.wBitsPerSample == 8 ? 0x80 : 0);
    return st->buffer->write(offset, silence.data(), n);
}

void GA_PcmEndTimerProc(void* stream, bool wav, uint32_t generation, const std::atomic<bool>& cancelled);

// Segment k filled with the next second of data (see the end and loop rules).
void fill_segment(st_GA_PCMSTATE* st, int k) {
    std::vector<uint8_t> tmp(st->segment);
    uint32_t n = read_source(st, tmp.data(), st->segment);
    if (n == st->segment) {
        st->end_of_data = false;
    } else if (st->Flags & GA_FLAG_LOOP) {
        while (n < st->segment) {
            seek_source(st, 0);
            if (!st->wav) st->play_offset = static_cast<int64_t>(st->read_offset - st->data_start) - st->segment;
            const uint32_t more = read_source(st, tmp.data() + n, st->segment - n);
            if (more == 0) break;
            n += more;
        }
    } else {
        st->end_of_data = true;
        std::memset(tmp.data() + n, st->format.wBitsPerSample == 8 ? 0x80 : 0, st->segment - n);
        write_buffer(st, static_cast<uint32_t>(k) * st->segment, tmp.data(), st->segment);
        write_buffer(st, static_cast<uint32_t>((k + 1) % 3) * st->segment, nullptr, st->segment);
        // The silence plays until the last sound has had its time.
        const uint32_t ms = static_cast<uint32_t>(static_cast<uint64_t>(n) * 1000 / st->format.nAvgBytesPerSec) + 1000;
        if (const plat::TimerId old = st->take_end_timer()) plat::timer_kill(old);
        const uint32_t generation = st->end_generation;
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        void* stream = st->stream;
        const bool wav = st->wav;
        st->end_cancelled = cancelled;
        st->end_timer = plat::timer_start(ms, false, [stream, wav, generation, cancelled] {
            GA_PcmEndTimerProc(stream, wav, generation, *cancelled);
        });
        return;
    }
    write_buffer(st, static_cast<uint32_t>(k) * st->segment, tmp.data(), st->segment);
}

void kill_end_timer(st_GA_PCMSTATE* st) {
    plat::TimerId id;
    {
        Lock g(st->lock);
        id = st->take_end_timer();
    }
    if (id) plat::timer_kill(id);
}

st_GA_PCMSTATE* state_of(void* stream, bool wav) {
    return wav ? static_cast<WAVSTREAM1*>(stream)->State : static_cast<RAWSTREAM1*>(stream)->State;
}

void set_error(st_GA_PCMSTATE* st, GA_ERRORCODE code, uint32_t system_code) {
    if (st && st->device) st->device->SetError(code, system_code);
}

long erase_stream(void* stream, bool wav) {
    return wav ? static_cast<WAVSTREAM1*>(stream)->Erase() : static_cast<RAWSTREAM1*>(stream)->Erase();
}
long stop_and_rewind(void* stream, bool wav) {
    return wav ? static_cast<WAVSTREAM1*>(stream)->StopAndRewind()
               : static_cast<RAWSTREAM1*>(stream)->StopAndRewind();
}

// Waits for `take` to succeed, unless the timer is cancelled first: whoever
// cancels it may hold the lock wanted here while it waits for this callback.
template <class Take>
bool take_unless_cancelled(const std::atomic<bool>& cancelled, Take take) {
    while (!cancelled.load()) {
        if (take()) return true;
    }
    return false;
}

// The end of the data has been heard. The registry lock is held from first to
// last, so a Kill or an Erase waits for this callback, and the stream is
// touched only while it is registered and this is its pending timer.
void GA_PcmEndTimerProc(void* stream, bool wav, uint32_t generation, const std::atomic<bool>& cancelled) {
    if (!take_unless_cancelled(cancelled, [] { return GA_LockStreamTable(1); })) return;
    struct TableUnlock {
        ~TableUnlock() { GA_UnlockStreamTable(); }
    } table;
    if (cancelled.load() || !GA_StreamRegistered(stream, wav ? GA_ID_WAVSTREAM1 : GA_ID_RAWSTREAM1)) return;
    st_GA_PCMSTATE* st = state_of(stream, wav);
    if (!st || !take_unless_cancelled(cancelled, [st] {
            return st->lock.lock_for(1) == plat::WaitResult::Acquired;
        }))
        return;
    Lock g(st->lock, std::adopt_lock);
    if (generation != st->end_generation || !st->initialized) return;
    st->take_end_timer();  // this one, done once it has fired
    st->play_offset = st->data_size;
    if (st->Flags & GA_FLAG_ERASE_AT_END)
        erase_stream(stream, wav);
    else
        stop_and_rewind(stream, wav);
}

// --- the operations, shared --------------------------------------------------

struct Params {
    int32_t OutputMode, SourceType, Flags;
    uint32_t MemorySize;
    const char* FileName;
    const void* MemoryData;
    const GA_WAVEFORMAT* Format;  // RAW
};

bool format_ok(const GA_WAVEFORMAT& f) {
    return (f.nChannels == 1 || f.nChannels == 2) && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           f.nSamplesPerSec >= 100 && f.nSamplesPerSec <= 100000 && f.nBlockAlign != 0 &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nAvgBytesPerSec != 0 &&
           f.nAvgBytesPerSec <= kMaxBytesPerSec;
}

long seek_stream(st_GA_PCMSTATE* st, float f);

// Returns 1, or 0 with the reason recorded; `length_ms`, `data_size` and
// `format_out` are the public fields Initialize writes.
long initialize(st_GA_PCMSTATE* st, void* stream, const Params& p, int32_t* length_ms, uint32_t* data_size,
                const GA_WAVEFORMAT** format_out, int32_t* is_playing, float* position) {
    if (st->initialized) {
        set_error(st, GA_ERR_ALREADY_INITIALIZED, 0);
        return 0;
    }
    st->clear();  // what a failed Initialize left
    if (p.Flags > 7 || p.Flags < 0 || p.OutputMode != GA_OUTPUT_DSOUND ||
        (p.SourceType != GA_SOURCE_FILE && p.SourceType != GA_SOURCE_MEMORY) ||
        (p.SourceType == GA_SOURCE_MEMORY && !p.MemoryData && p.MemorySize) || (!st->wav && !p.Format)) {
        set_error(st, GA_ERR_BAD_PARAMETER, 0);
        return 0;
    }
    st->stream = stream;
    st->OutputMode = p.OutputMode;
    st->SourceType = p.SourceType;
    st->Flags = p.Flags;
    st->MemorySize = p.MemorySize;
    st->FileName = p.FileName ? p.FileName : "";
    st->MemoryData = p.MemoryData;
    if (p.SourceType == GA_SOURCE_FILE) {
        const std::string path = GA_ResolvePath(p.FileName);
        st->file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
        if (!st->file) {
            set_error(st, GA_ERR_OPEN_FAILED, 0);
            return 0;
        }
        const long size = GA_FileSize(st->file);
        st->source_size = size > 0 && size < 0x7FFFFFFFL ? static_cast<uint32_t>(size) : 0;
    } else {
        st->memory = static_cast<const uint8_t*>(p.MemoryData);
        st->source_size = p.MemoryData ? p.MemorySize : 0;
    }
    st->read_offset = 0;

    if (st->wav) {
        // A chunk found by its tag, and its length word; the read offset
        // ends at the chunk's body.
        auto chunk = [st](const char* tag, uint32_t* length) {
            uint8_t len[4];
            if (!find_chunk(st, tag) || read_at(st, st->read_offset + 4, len, 4) != 4) return false;
            st->read_offset += 8;
            *length = plat::read_le32(len);
            return true;
        };
        uint32_t body = 0, length = 0;
        if (!chunk("fmt ", &body)) {
            set_error(st, GA_ERR_BAD_FORMAT, 0);
            return 0;
        }
        GA_WAVEFORMAT f{};
        read_at(st, st->read_offset, &f, std::min<uint32_t>(body, sizeof f));
        st->read_offset = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(st->read_offset) + body, st->source_size));
        if (!chunk("data", &length)) {
            set_error(st, GA_ERR_BAD_FORMAT, 0);
            return 0;
        }
        st->data_start = st->read_offset;
        // The chunk's length is the file's word: no more than the file holds.
        st->data_size = std::min(length, st->source_size - st->data_start);
        f.cbSize = 0;
        st->format = f;
        if (!format_ok(f)) {
            plat::log("wav stream: unplayable format (%u channels, %u Hz, %u bits, %u bytes/s)", f.nChannels,
                      f.nSamplesPerSec, f.wBitsPerSample, f.nAvgBytesPerSec);
            set_error(st, GA_ERR_BAD_FORMAT, 0);
            return 0;
        }
        st->format.wFormatTag = 1;
        *data_size = length;
    } else {
        st->format = *p.Format;
        if (!format_ok(st->format)) {
            set_error(st, GA_ERR_BAD_PARAMETER, 0);
            return 0;
        }
        st->data_start = 0;
        st->data_size = st->source_size;
    }
    const uint32_t align = st->format.nBlockAlign;
    st->data_size -= st->data_size % align;
    st->segment = st->format.nAvgBytesPerSec - st->format.nAvgBytesPerSec % align;
    st->streaming = (p.Flags & GA_FLAG_STREAMING) && st->segment && st->data_size >= 3 * st->segment;
    if (!st->streaming) st->Flags &= ~GA_FLAG_STREAMING;

    const plat::PcmFormat pf{st->format.nChannels, static_cast<int>(st->format.nSamplesPerSec),
                             st->format.wBitsPerSample};
    plat::SoundDevice* dev = st->device ? st->device->DirectSound : nullptr;
    const uint32_t bytes = st->streaming ? 3 * st->segment : st->data_size;
    if (dev) st->buffer = dev->create_buffer(pf, bytes);
    if (!st->buffer) {
        if (st->wav) set_error(st, GA_ERR_DSOUND, GA_SYSERR_DEVICE);
        return 0;
    }
    if (!st->streaming) {
        std::vector<uint8_t> all(st->data_size);
        seek_source(st, 0);
        const uint32_t got = read_source(st, all.data(), st->data_size);
        std::fill(all.begin() + got, all.end(), st->format.wBitsPerSample == 8 ? 0x80 : 0);
        if (!write_buffer(st, 0, all.data(), st->data_size)) {
            if (st->wav) set_error(st, GA_ERR_DSOUND, GA_SYSERR_DEVICE);
            return 0;
        }
    }
    *length_ms = static_cast<int32_t>(static_cast<uint64_t>(st->data_size) * 1000 / st->format.nAvgBytesPerSec);
    *is_playing = 0;
    *position = 0;
    st->playing = false;
    st->play_offset = st->wav ? 0 : -static_cast<int64_t>(st->segment);
    if (format_out) *format_out = &st->format;

    const int notes = st->streaming ? 3 : 1;
    for (int i = 0; i < notes; ++i) {
        const uint32_t at = st->streaming ? static_cast<uint32_t>(i) * st->segment : st->data_size - 1;
        plat::AutoResetEvent* ev = &st->events[i];
        st->buffer->add_notification(at, [ev] {
            ev->set();
            GA_WakeMixer();
        });
    }
    if (!GA_RegisterStream(stream, st->wav ? GA_ID_WAVSTREAM1 : GA_ID_RAWSTREAM1)) {
        set_error(st, GA_ERR_TABLE_FULL, 0);
        return 0;
    }
    st->initialized = true;
    seek_stream(st, 0.0f);
    return 1;
}

long seek_stream(st_GA_PCMSTATE* st, float f) {
    if (st->wav ? !(f >= 0.0f && f < 1.0f) : !(f >= 0.0f && f <= 1.0f)) {
        set_error(st, GA_ERR_OUT_OF_RANGE, 0);
        return 0;
    }
    uint32_t position = static_cast<uint32_t>(static_cast<double>(st->data_size) * f);
    position -= position % st->format.nBlockAlign;
    st->buffer->stop();
    st->playing = false;
    if (!st->streaming) {
        st->buffer->set_play_cursor(std::min(position, st->data_size - st->format.nBlockAlign));
        return 1;
    }
    kill_end_timer(st);
    if (st->lock.lock_for(GA_LOCK_WAIT_MS) != plat::WaitResult::Acquired) {
        set_error(st, GA_ERR_SYSTEM, GA_SYSERR_TIMEOUT);
        return 0;
    }
    st->order[0] = 0, st->order[1] = 1, st->order[2] = 2;
    st->play_offset = st->wav ? position : static_cast<int64_t>(position) - st->segment;
    seek_source(st, position);
    st->just_sought = true;
    st->end_of_data = false;
    for (auto& e : st->events) e.reset();
    fill_segment(st, 0);
    st->buffer->set_play_cursor(0);
    st->lock.unlock();
    return 1;
}

// The registry lock first: the mixer thread's pass, which may start an end
// timer, and an end callback under way both finish before it is had. Then
// the pending timer is killed and everything freed.
void free_state(st_GA_PCMSTATE* st, void* stream) {
    const bool table = GA_LockStreamTable(GA_LOCK_WAIT_MS);
    {
        Lock g(st->lock);
        if (st->buffer) st->buffer->stop();
        st->clear();
    }
    GA_UnregisterStream(stream);
    if (table) GA_UnlockStreamTable();
}

// The mixer thread's service of one playing stream (registry lock held).
void service(st_GA_PCMSTATE* st, void* stream) {
    if (!st || !st->initialized || !st->playing) return;
    if (!st->lock.try_lock()) return;  // a Seek holds it
    if (!st->initialized || !st->playing) {
        st->lock.unlock();
        return;
    }
    if (st->streaming) {
        for (int i = 0; i < 3; ++i) {
            if (!st->events[i].try_wait()) continue;
            if (!st->just_sought && st->data_size) st->play_offset = (st->play_offset + st->segment) % st->data_size;
            st->just_sought = false;
            if (!st->end_of_data) {
                const int first = st->order[0];
                st->order[0] = st->order[1];
                st->order[1] = st->order[2];
                st->order[2] = first;
                fill_segment(st, st->order[0]);
            }
            break;
        }
        st->lock.unlock();
        return;
    }
    if (st->Flags == GA_FLAG_LOOP || !st->events[0].try_wait()) {
        st->lock.unlock();
        return;
    }
    const bool erase = st->Flags & GA_FLAG_ERASE_AT_END, wav = st->wav;
    st->lock.unlock();
    if (erase)
        erase_stream(stream, wav);  // not touched again in this pass
    else
        stop_and_rewind(stream, wav);
}

bool check_initialized(st_GA_PCMSTATE* st) {
    if (st && st->initialized) return true;
    set_error(st, GA_ERR_NOT_INITIALIZED, 0);
    return false;
}

long play(st_GA_PCMSTATE* st) {
    Lock g(st->lock);
    if (st->playing) {
        set_error(st, GA_ERR_ALREADY_PLAYING, 0);
        return 0;
    }
    st->buffer->play(st->streaming || (st->Flags & GA_FLAG_LOOP));
    st->playing = true;
    return 1;
}

long pause(st_GA_PCMSTATE* st) {
    Lock g(st->lock);
    st->buffer->stop();
    st->playing = false;
    return 1;
}

long set_volume(st_GA_PCMSTATE* st, float v) {
    if (!st->wav && !(v >= 0.0f && v <= 1.0f)) {
        set_error(st, GA_ERR_OUT_OF_RANGE, 0);
        return 0;
    }
    const int db = GA_VolumeToDb(v);
    if (db > 0) {  // louder than full: the device refuses it
        set_error(st, GA_ERR_DSOUND, GA_SYSERR_DEVICE);
        return 0;
    }
    st->buffer->set_volume(db);
    return 1;
}

long set_panning(st_GA_PCMSTATE* st, float p) {
    if (!st->wav && !(p >= -1.0f && p <= 1.0f)) {
        set_error(st, GA_ERR_OUT_OF_RANGE, 0);
        return 0;
    }
    int db = 0;
    GA_PanToDb(p, &db);
    st->buffer->set_pan(db);
    return 1;
}

long refresh(st_GA_PCMSTATE* st, unsigned long ms, int32_t* is_playing, float* position, float* volume) {
    {
        Lock g(st->lock);
        const double size = st->data_size ? st->data_size : 1;
        if (st->streaming)
            *position = static_cast<float>(static_cast<double>(std::max<int64_t>(st->play_offset, 0)) / size);
        else
            *position = static_cast<float>(st->buffer->play_cursor() / size);
        *is_playing = st->playing ? 1 : 0;
        *volume = GA_DbToVolume(st->buffer->volume());
    }
    if (ms) plat::sleep_ms(static_cast<uint32_t>(ms));
    return 1;
}

long set_primary(st_GA_PCMSTATE* st, int32_t output_mode, unsigned long mode) {
    if (output_mode != GA_OUTPUT_DSOUND || !st->device || !st->device->PrimaryBuffer) {
        if (st->wav) set_error(st, GA_ERR_BAD_PARAMETER, 0);
        return 0;
    }
    const plat::PcmFormat f = mode == GA_PRIMARY_44K16S
                                  ? plat::PcmFormat{2, 44100, 16}
                                  : plat::PcmFormat{st->format.nChannels, static_cast<int>(st->format.nSamplesPerSec),
                                                    st->format.wBitsPerSample};
    if (!st->device->PrimaryBuffer->set_primary_format(f)) {
        if (st->wav) set_error(st, GA_ERR_DSOUND, GA_SYSERR_DEVICE);
        return 0;
    }
    return 1;
}

template <class S>
S* new_stream(GAUDIO1* device, bool wav) {
    S* s = new S;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->State = new st_GA_PCMSTATE;
    s->State->device = device;
    s->State->wav = wav;
    GA_TrackObject(s);
    return s;
}

}  // namespace

void GA_ServicePcmStream(void* stream, unsigned long type) {
    const bool wav = type == GA_ID_WAVSTREAM1;
    service(state_of(stream, wav), stream);
}

void* GA_NewRawStream(GAUDIO1* device) { return new_stream<RAWSTREAM1>(device, false); }
void* GA_NewWavStream(GAUDIO1* device) { return new_stream<WAVSTREAM1>(device, true); }

// --- RAWSTREAM1 and WAVSTREAM1 ------------------------------------------------

// The operations the two classes share word for word.
#define GA_PCM_STREAM_OPERATIONS(CLASS)                                                              \
    void CLASS::SetError(GA_ERRORCODE code, uint32_t system_code) { set_error(State, code, system_code); } \
    long CLASS::Play() { return check_initialized(State) ? play(State) : 0; }                        \
    long CLASS::Pause() { return check_initialized(State) ? pause(State) : 0; }                      \
    long CLASS::Seek(float f) { return check_initialized(State) ? seek_stream(State, f) : 0; }       \
    long CLASS::SetVolume(float v) { return check_initialized(State) ? set_volume(State, v) : 0; }   \
    long CLASS::SetPanning(float p) { return check_initialized(State) ? set_panning(State, p) : 0; } \
    long CLASS::RefreshDynamicUserInfo(unsigned long ms) {                                           \
        return check_initialized(State) ? refresh(State, ms, &IsPlaying, &Position, &Volume) : 0;    \
    }                                                                                                \
    long CLASS::SetPrimaryDSBuffer(unsigned long mode) {                                             \
        return check_initialized(State) ? set_primary(State, OutputMode, mode) : 0;                  \
    }                                                                                                \
    long CLASS::StopAndRewind() {                                                                    \
        if (!check_initialized(State)) return 0;                                                     \
        pause(State);                                                                                \
        return seek_stream(State, 0.0f);                                                             \
    }                                                                                                \
    void CLASS::FreeState() {                                                                        \
        if (State) free_state(State, this);                                                          \
    }                                                                                                \
    long CLASS::Kill() {                                                                             \
        if (!check_initialized(State)) return 0;                                                     \
        FreeState();                                                                                 \
        delete State;                                                                                \
        GA_ForgetObject(this);                                                                       \
        delete this;                                                                                 \
        return 1;                                                                                    \
    }

GA_PCM_STREAM_OPERATIONS(RAWSTREAM1)
GA_PCM_STREAM_OPERATIONS(WAVSTREAM1)

long RAWSTREAM1::Initialize() {
    if (!State) return 0;
    Lock g(State->lock);
    const Params p{OutputMode, SourceType, Flags, MemorySize, FileName, MemoryData, Format};
    return initialize(State, this, p, &LengthMs, nullptr, nullptr, &IsPlaying, &Position);
}

long RAWSTREAM1::SetFrequency(unsigned long hz) {
    if (!check_initialized(State)) return 0;
    if (!State->buffer->set_frequency(static_cast<int>(std::min<unsigned long>(hz, 0x7FFFFFFF)))) {
        SetError(GA_ERR_DSOUND, GA_SYSERR_DEVICE);
        return 0;
    }
    return 1;
}

long RAWSTREAM1::Erase() {
    if (!check_initialized(State)) return 0;
    FreeState();  // the state object is made fresh in place
    return 1;
}

long WAVSTREAM1::Initialize() {
    if (!State) return 0;
    Lock g(State->lock);
    const Params p{OutputMode, SourceType, Flags, MemorySize, FileName, MemoryData, nullptr};
    return initialize(State, this, p, &LengthMs, &DataSize, &Format, &IsPlaying, &Position);
}

long WAVSTREAM1::Erase() {
    if (!check_initialized(State)) return 0;
    FreeState();
    Format = nullptr;
    return 1;
}
