// MP3 streams: decoded on a periodic timer into a sound buffer of two halves
// (one plays while the other is written), or on a thread of their own into
// caller memory.
//
// The timer's callback and the caller's operations share the stream's state
// under its lock. Nothing waits for the timer while holding that lock: the
// timer is stopped first (the kill waits for a callback under way), then the
// lock is taken for the rest.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "audio/ga_internal.h"
#include "audio/layer3_decoder.h"
#include "audio/mp3_bitstream.h"
#include "audio/mp3_output.h"
#include "audio/mp3_synthesis.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace {
// Plays Layer III streams by keeping one frame loaded ahead: DecodeFrame uses up the frame in the
// reader, then ReadHeader loads the next. Initialize builds the chain of reader, header, filters,
// output and decoder and, for sound output, fills the first half. Play then starts either the
// timer, whose callback decodes a frame whenever the clock has caught up, or a thread that decodes
// to the end without pause. Pause and Seek stop the timer before touching the output, and Erase
// and Kill also end the thread before the chain is taken down.
constexpr int kFramesPerHalf = 32;
}

// The private side of a stream. The decoder holds plain pointers to the reader, header, filters
// and output owned here, so these must live as long as it does.
struct st_GA_MP3STATE {
    MP3STREAM1* stream = nullptr;
    GAUDIO1* device = nullptr;

    std::unique_ptr<Mp3Bitstream> reader;
    std::unique_ptr<Mp3FrameHeader> header;
    std::unique_ptr<SubbandSynthesis> filter[2];
    std::unique_ptr<PcmOutputBuffer> output;
    std::unique_ptr<Layer3Decoder> decoder;

    bool initialized = false;
    // Atomic because the decode thread clears it without taking the lock.
    std::atomic<bool> playing{false};
    bool buffer_started = false;

    plat::TimerId timer = 0;
    uint32_t timer_generation = 0;  // a callback of an older timer does nothing
    float period_ms = 0;
    int period = 0;
    // ticks counts timer calls, slots those that were due for a frame; the callback compares the
    // two to keep pace.
    uint32_t ticks = 0, slots = 0, frames_in_half = 0;
    int samples_per_frame = 1152;

    // Memory output.
    plat::Thread decode_thread;
    // The decode thread does not take the lock, so its flags and its progress pass through
    // atomics.
    std::atomic<bool> decoding{false}, abort_decode{false};
    std::atomic<uint32_t> decode_offset{0};
    std::atomic<int> decode_bitrate{0};

    // The caller's parameters as Initialize took them.
    int32_t OutputMode = 0, SourceType = 0, Flags = 0;
    uint32_t MemorySize = 0;
    std::string FileName;
    const void* MemoryData = nullptr;
    void* PcmBuffer = nullptr;

    // Kept for the public object's whole life, across Erase.
    plat::RecursiveMutex lock;

    // Back to a fresh state (the device, the stream and the lock stay).
    void clear() {
        // The decoder goes first, before the objects it points to.
        decoder.reset();
        output.reset();
        filter[0].reset();
        filter[1].reset();
        if (reader) reader->Close();
        reader.reset();
        header.reset();
        initialized = false;
        playing = false;
        buffer_started = false;
        // timer_generation is deliberately not reset: a late callback of an earlier timer could
        // otherwise match a new one.
        timer = 0;
        period_ms = 0;
        period = 0;
        ticks = slots = frames_in_half = 0;
        samples_per_frame = 1152;
        decoding = false;
        abort_decode = false;
        decode_offset = 0;
        decode_bitrate = 0;
        OutputMode = SourceType = Flags = 0;
        MemorySize = 0;
        FileName.clear();
        MemoryData = nullptr;
        PcmBuffer = nullptr;
    }
};

namespace {

using Lock = std::lock_guard<plat::RecursiveMutex>;

void GA_Mp3TimerProc(MP3STREAM1* stream, uint32_t generation);

// Stops the timer (waiting for a callback under way, unless this is it) and
// the playing flag; the lock is not held while waiting.
void stop_timer(st_GA_MP3STATE* st) {
    plat::TimerId id;
    {
        // Raising the generation under the lock makes a callback that is already waiting for it
        // return without work. The kill follows after the release, since that callback needs the
        // lock to finish.
        Lock g(st->lock);
        st->playing = false;
        id = st->timer;
        st->timer = 0;
        ++st->timer_generation;
    }
    if (id) plat::timer_kill(id);
}

// Up to 32 frames into the current half, then the halves flip so that they
// play first.
void prime(st_GA_MP3STATE* st) {
    for (int i = 0; i < kFramesPerHalf; ++i) {
        st->decoder->DecodeFrame();
        if (!st->header->ReadHeader(*st->reader)) {
            st->reader->SetEndOfData(true);
            break;
        }
    }
    st->output->FlipHalves(true);
}

void GA_Mp3TimerProc(MP3STREAM1* stream, uint32_t generation) {
    if (!stream) return;
    st_GA_MP3STATE* st = stream->State;
    if (!st) return;
    Lock g(st->lock);
    if (generation != st->timer_generation || !st->initialized || !st->output) return;
    const int rate = st->header->SampleRate();
    // Milliseconds of sound decoded against milliseconds of timer. At 44100 Hz with a period of
    // 13, the first tick decodes; the second finds 26.12 - 13 = 13.12, above period_ms 13.06, and
    // skips; the third finds 0.12 and decodes. About every other tick does work.
    const double decoded = static_cast<double>(st->slots) * st->samples_per_frame * 1000.0 / rate;
    const double elapsed = static_cast<double>(st->ticks) * st->period;
    if (decoded - elapsed > st->period_ms) {
        ++st->ticks;  // far enough ahead
        return;
    }
    ++st->ticks;
    ++st->slots;
    ++st->frames_in_half;
    plat::SoundBuffer* buffer = st->output->Buffer();
    // Reached on the tick after the stream has run out. Pause and Seek do not come this way, as
    // they change the generation too.
    if (!st->playing) {
        buffer->stop();
        st->buffer_started = false;
        return;
    }
    if (st->reader->EndOfData()) {
        if (st->Flags & GA_FLAG_LOOP) {
            // Loads frame 0 again and falls through, so the loop goes on in this same tick without
            // a gap.
            st->reader->Rewind();
            if (!st->header->ReadHeader(*st->reader)) {
                st->reader->SetEndOfData(true);
                st->playing = false;  // nothing left to play at all
                return;
            }
        } else {
            // The primed half puts decoding ahead of the sound. Ticks therefore go on counting
            // slots up to the decoder's FrameCounter before the end is acted on, which lets the
            // last frames be heard.
            if (st->slots >= st->decoder->FrameCounter()) {
                // Erase takes the lock this callback already holds, which the recursive mutex
                // allows. Afterwards the reader, header and output are gone, so the callback must
                // return at once.
                if (st->Flags & GA_FLAG_ERASE_AT_END)
                    stream->Erase();  // kills this timer: no further call
                else
                    st->playing = false;  // the next tick stops the buffer
            }
            return;
        }
    }
    // The buffer starts on the first working tick, not in Play. Pause and Seek clear the flag, so
    // the same step resumes the sound.
    if (!st->buffer_started) {
        st->buffer_started = true;
        buffer->play(true);
    }
    // Decoding has to precede ReadHeader, which overwrites the frame buffer with the next body.
    st->decoder->DecodeFrame();
    st->output->Commit();
    if (!st->header->ReadHeader(*st->reader)) {
        st->reader->SetEndOfData(true);
        // After the last frame no older sound comes round again.
        if (!(st->Flags & GA_FLAG_LOOP)) st->output->SilenceRestOfHalf();
    }
    // 32 frames fill a half exactly: 32 * 1152 * 4 = 147456 bytes for MPEG-1 stereo.
    if (st->frames_in_half >= kFramesPerHalf) {
        st->output->FlipHalves(true);
        st->frames_in_half = 0;
    }
}

// Works on the reader, header, decoder and output without the lock, so they may be freed only
// after a join. An abort is noticed between frames, not within one.
void GA_Mp3DecodeThread(st_GA_MP3STATE* st) {
    plat::set_current_thread_priority(plat::ThreadPriority::AboveNormal);
    while (!st->abort_decode.load()) {
        st->decoder->DecodeFrame();
        const bool more = st->header->ReadHeader(*st->reader);
        st->decode_offset = st->reader->ReadOffset();
        st->decode_bitrate = st->header->BitrateValue();
        if (!more) break;
    }
    st->playing = false;
    st->decoding = false;
}

// Call with the lock held and State not null; it sets the error itself, so callers just return 0.
bool initialized(MP3STREAM1* s) {
    if (s->State->initialized) return true;
    s->SetError(GA_ERR_NOT_INITIALIZED, 0);
    return false;
}

// SetVolume and SetPanning: sound-device output and a value in -1..1.
bool buffer_call_allowed(MP3STREAM1* s, float value) {
    if (!initialized(s)) return false;
    if (s->State->OutputMode != GA_OUTPUT_DSOUND) {
        s->SetError(GA_ERR_BAD_PARAMETER, 0);
        return false;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(value >= -1.0f && value <= 1.0f)) {
        s->SetError(GA_ERR_OUT_OF_RANGE, 0);
        return false;
    }
    return true;
}

}  // namespace

void* GA_NewMp3Stream(GAUDIO1* device) {
    auto* s = new MP3STREAM1;
    // Zeroes the public fields the caller does not set. It has to come before State is assigned,
    // or it would wipe the pointer.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->State = new st_GA_MP3STATE;
    s->State->device = device;
    GA_TrackObject(s);
    return s;
}

// Errors are kept by the device; a stream without one reports failure only through its return
// values.
void MP3STREAM1::SetError(GA_ERRORCODE code, uint32_t system_code) {
    if (State && State->device) State->device->SetError(code, system_code);
}

long MP3STREAM1::Initialize() {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    Lock g(st->lock);
    if (st->initialized) {
        SetError(GA_ERR_ALREADY_INITIALIZED, 0);
        return 0;
    }
    st->clear();  // what a failed Initialize left
    // Null MemoryData passes only with size 0, and such an empty source then fails at the first
    // ReadHeader.
    if ((Flags & ~(GA_FLAG_LOOP | GA_FLAG_ERASE_AT_END)) != 0 ||
        (OutputMode != GA_OUTPUT_DSOUND && OutputMode != GA_OUTPUT_MEMORY) ||
        (SourceType != GA_SOURCE_FILE && SourceType != GA_SOURCE_MEMORY) ||
        (SourceType == GA_SOURCE_MEMORY && !MemoryData && MemorySize) ||
        (OutputMode == GA_OUTPUT_MEMORY && !PcmBuffer)) {
        SetError(GA_ERR_BAD_PARAMETER, 0);
        return 0;
    }
    // The settings are copied, so changing the public fields afterwards does not disturb the calls
    // that read these copies.
    st->OutputMode = OutputMode;
    st->SourceType = SourceType;
    st->MemorySize = MemorySize;
    st->FileName = FileName ? FileName : "";
    st->MemoryData = MemoryData;
    st->PcmBuffer = PcmBuffer;
    st->Flags = Flags;
    st->stream = this;

    if (SourceType == GA_SOURCE_FILE) {
        st->reader = std::make_unique<Mp3Bitstream>(GA_ResolvePath(FileName).c_str(), GA_SOURCE_FILE);
    } else {
        st->reader = std::make_unique<Mp3Bitstream>("", GA_SOURCE_MEMORY);
        st->reader->SetMemory(MemoryData, MemorySize);
    }
    if (!st->reader->IsOpen()) {
        SetError(GA_ERR_OPEN_FAILED, 0);
        return 0;
    }
    st->header = std::make_unique<Mp3FrameHeader>();
    // Fixes the sync pattern and leaves frame 0 loaded for the first DecodeFrame.
    if (!st->header->ReadHeader(*st->reader)) {
        SetError(GA_ERR_BAD_FORMAT, 0);
        return 0;
    }
    if (st->header->layer != 3) {
        SetError(GA_ERR_UNSUPPORTED, 0);
        return 0;
    }
    const bool single = st->header->mode == 3;
    const int channels = single ? 1 : 2;
    st->samples_per_frame = st->header->version == 1 ? 1152 : 576;
    st->filter[0] = std::make_unique<SubbandSynthesis>(0, 32768.0f);
    // A single-channel stream has no second filter; the decoder then receives a null pointer
    // together with single set.
    if (!single) st->filter[1] = std::make_unique<SubbandSynthesis>(1, 32768.0f);
    const unsigned estimate = st->header->EstimateFrameCount(*st->reader);
    if (OutputMode == GA_OUTPUT_DSOUND) {
        plat::SoundDevice* dev = st->device ? st->device->DirectSound : nullptr;
        if (dev) st->output = PcmOutputBuffer::Create(*st->header, dev);
    } else {
        // The caller's room for the estimated frames; what a longer stream
        // would write beyond it is dropped.
        const size_t room = (static_cast<size_t>(estimate) + 1) * st->samples_per_frame * channels * 2;
        // PcmBuffer must really have this room, as its size is not passed in. An estimate of 1000
        // stereo frames of 1152 samples gives 1001 * 1152 * 2 * 2 = 4612608 bytes.
        st->output = PcmOutputBuffer::CreateMemory(*st->header, PcmBuffer, room);
    }
    if (!st->output) {
        SetError(GA_ERR_UNSUPPORTED, 0);
        return 0;
    }
    st->decoder = std::make_unique<Layer3Decoder>(st->reader.get(), st->header.get(), st->filter[0].get(),
                                                  st->filter[1].get(), st->output.get(), single);
    st->buffer_started = false;
    // Rests on the estimate, so 1000 frames at 44100 Hz give 26122 ms.
    LengthMs = static_cast<int32_t>(st->header->FrameDurationMs() * static_cast<float>(estimate));
    st->initialized = true;
    // Memory output decodes nothing until Play and needs neither the priming nor the timer period.
    if (OutputMode == GA_OUTPUT_MEMORY) return 1;

    prime(st);
    st->playing = false;
    // Lent to the caller: the output still owns the buffer, and FreeState sets this field to null
    // before destroying it.
    SoundBuffer = st->output->Buffer();
    if (!GA_RegisterStream(this, GA_ID_MP3STREAM1)) {
        SetError(GA_ERR_TABLE_FULL, 0);
        return 0;
    }
    // Two ticks per frame, so a late tick can be made up by the next one.
    st->period_ms = st->header->FrameDurationMs() * 0.5f;
    st->period = GA_RoundToInt(st->period_ms);
    return 1;
}

long MP3STREAM1::Play() {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    int period = 0;
    {
        Lock g(st->lock);
        if (!initialized(this)) return 0;
        if (st->OutputMode == GA_OUTPUT_MEMORY) {
            if (st->decoding) {
                SetError(GA_ERR_ALREADY_PLAYING, 0);
                return 0;
            }
            st->decode_thread.join();  // an earlier decode that has ended
            // The flags are set before the start because the thread clears them when it ends; set
            // later, they could mark a short decode that is already over as running.
            st->playing = true;
            st->decoding = true;
            st->abort_decode = false;
            if (!st->decode_thread.start([st] { GA_Mp3DecodeThread(st); })) {
                st->playing = false;
                st->decoding = false;
                SetError(GA_ERR_SYSTEM, 8);
                return 0;
            }
            return 1;
        }
        if (st->timer) {
            SetError(GA_ERR_ALREADY_PLAYING, 0);
            return 0;
        }
        st->playing = true;
        // The callback carries this number and compares it under the lock, so it cannot act before
        // Play has stored the timer and let go of the lock.
        const uint32_t generation = ++st->timer_generation;
        st->timer = plat::timer_start(static_cast<uint32_t>(st->period), true,
                                      [this, generation] { GA_Mp3TimerProc(this, generation); });
        if (!st->timer) {
            st->playing = false;
            SetError(GA_ERR_SYSTEM, 8);
            return 0;
        }
        period = st->period;
    }
    // Waits one period with the lock released, which gives the first callback room to run before
    // Play returns.
    plat::sleep_ms(static_cast<uint32_t>(period));
    return 1;
}

long MP3STREAM1::Pause() {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    {
        Lock g(st->lock);
        if (!initialized(this)) return 0;
        if (st->OutputMode == GA_OUTPUT_MEMORY) {
            st->playing = false;  // a running decode goes on to the end
            return 1;
        }
    }
    // Must stand outside the locked block above, because it waits for a running callback. ticks
    // and slots are kept, so the pacing continues from here on the next Play.
    stop_timer(st);
    Lock g(st->lock);
    // The lock was free for a moment, and an Erase in between would have removed the output.
    if (st->output && st->output->Buffer()) st->output->Buffer()->stop();
    st->buffer_started = false;
    return 1;
}

void MP3STREAM1::FreeState() {
    st_GA_MP3STATE* st = State;
    if (!st) return;
    // The order matters: with the timer stopped and the thread joined nothing else is decoding,
    // and only then can clear take the objects away.
    stop_timer(st);
    st->abort_decode = true;
    st->decode_thread.join();
    Lock g(st->lock);
    if (st->output && st->output->Buffer()) st->output->Buffer()->stop();
    GA_UnregisterStream(this);
    SoundBuffer = nullptr;
    st->clear();
}

long MP3STREAM1::Erase() {
    if (!State) return 0;
    {
        Lock g(State->lock);
        if (!initialized(this)) return 0;
    }
    // The state object is kept and made fresh again: its lock must outlive
    // a callback that erases the stream from inside.
    FreeState();
    return 1;
}

// Frees the state and the stream itself, so the caller's pointer is dead after a return of 1. A
// stream that is not initialized is refused and remains allocated.
long MP3STREAM1::Kill() {
    if (!State) return 0;
    {
        Lock g(State->lock);
        if (!initialized(this)) return 0;
    }
    FreeState();
    delete State;
    State = nullptr;
    GA_ForgetObject(this);
    delete this;
    return 1;
}

long MP3STREAM1::Seek(float position) {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    {
        Lock g(st->lock);
        if (!initialized(this)) return 0;
        if (st->OutputMode != GA_OUTPUT_DSOUND) {
            SetError(GA_ERR_BAD_PARAMETER, 0);
            return 0;
        }
        // Refuses NaN too, which could not be converted to a frame number below.
        if (!(position >= 0.0f && position <= 1.0f)) {
            SetError(GA_ERR_OUT_OF_RANGE, 0);
            return 0;
        }
    }
    stop_timer(st);
    Lock g(st->lock);
    plat::SoundBuffer* buffer = st->output->Buffer();
    buffer->stop();
    st->buffer_started = false;
    const unsigned frame =
        static_cast<unsigned>(static_cast<float>(st->header->EstimateFrameCount(*st->reader)) * position);
    // Position 0.5 of 1000 estimated frames asks for frame 500. Position 1 asks for frame 1000,
    // one past the last estimated; a seek that finds no frame marks the end of the data.
    st->reader->SetEndOfData(!st->header->SeekToFrame(*st->reader, frame));
    // Removes the old sound and resets the write positions, so that priming starts at the
    // beginning of the current half.
    st->output->ClearHalves();
    // The sought frame is heard first: the half it goes into plays from its
    // start once Play resumes.
    if (!st->reader->EndOfData()) prime(st);
    // The lower of the two pointers is the start of the buffer, so the cursor becomes 0 or one
    // half size. Priming has flipped the halves, which makes the sought sound the other half.
    const uint8_t* base = std::min(st->output->CurrentHalf(), st->output->OtherHalf());
    buffer->set_play_cursor(static_cast<uint32_t>(st->output->OtherHalf() - base));
    // Pacing starts afresh with the new position; old counts would make the callback skip or
    // decode at the wrong ticks.
    st->ticks = st->slots = st->frames_in_half = 0;
    return 1;
}

long MP3STREAM1::SetVolume(float volume) {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    Lock g(st->lock);
    if (!buffer_call_allowed(this, volume)) return 0;
    // The sign is dropped, so -0.5 and 0.5 set the same volume.
    st->output->Buffer()->set_volume(GA_VolumeToDb(std::fabs(volume)));
    return 1;
}

long MP3STREAM1::SetPanning(float pan) {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    Lock g(st->lock);
    if (!buffer_call_allowed(this, pan)) return 0;
    int db = 0;
    GA_PanToDb(pan, &db);
    st->output->Buffer()->set_pan(db);
    return 1;
}

long MP3STREAM1::RefreshDynamicUserInfo(unsigned long ms) {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    {
        Lock g(st->lock);
        if (!initialized(this)) return 0;
        IsPlaying = st->playing ? 1 : 0;
        const uint32_t size = st->reader->SourceSize();
        // While the thread decodes, the reader changes without the lock, so its published progress
        // is used. A nonzero offset keeps that source in use after the decode has ended.
        if (st->OutputMode == GA_OUTPUT_MEMORY && (st->decoding || st->decode_offset)) {
            Position = size ? static_cast<float>(st->decode_offset.load()) / static_cast<float>(size) : 0.0f;
            Bitrate = st->decode_bitrate;
        } else {
            // A share of the source bytes read, 250000 of 1000000 giving 0.25. With sound output
            // it runs ahead of what is heard by the frames already decoded.
            Position = size ? static_cast<float>(st->reader->ReadOffset()) / static_cast<float>(size) : 0.0f;
            Bitrate = st->header->BitrateValue();
        }
        if (st->OutputMode == GA_OUTPUT_DSOUND) Volume = GA_DbToVolume(st->output->Buffer()->volume());
    }
    // Sleeps after the lock is released, or the timer callback would be held up for the whole
    // wait.
    if (ms) plat::sleep_ms(static_cast<uint32_t>(ms));
    return 1;
}

long MP3STREAM1::SetPrimaryDSBuffer(unsigned long mode) {
    if (!State) return 0;
    st_GA_MP3STATE* st = State;
    Lock g(st->lock);
    if (!initialized(this)) return 0;
    if (OutputMode != GA_OUTPUT_DSOUND || !st->device || !st->device->PrimaryBuffer) {
        SetError(GA_ERR_BAD_PARAMETER, 0);
        return 0;
    }
    plat::PcmFormat f;
    // One mode asks for a fixed format of two channels at 44100 Hz and 16 bits; other values take
    // the format of this stream.
    if (mode == GA_PRIMARY_44K16S)
        f = plat::PcmFormat{2, 44100, 16};
    else
        f = st->output->Format();
    if (!st->device->PrimaryBuffer->set_primary_format(f)) {
        SetError(GA_ERR_DSOUND, GA_SYSERR_DEVICE);
        return 0;
    }
    return 1;
}
