// The library's device, the stream registry and its lock, the mixer thread
// that services WAV and RAW streams, and the shared conversions.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "audio/ga_internal.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "platform/thread.h"

namespace {

// One registry per process, for the device set up last. The lock object is
// never destroyed: after ShutDown the table is closed and refuses work.
st_GA_STREAMSLOT GA_StreamTable[GA_STREAM_SLOTS];
plat::RecursiveMutex GA_StreamTableMutex;
bool g_table_open = false;

// The mixer thread waits for a notification or a short time-out, never spins.
plat::Thread GA_MixerThread;
plat::AutoResetEvent g_mixer_wake;
std::atomic<bool> g_mixer_stop{false};
std::atomic<uint64_t> g_mixer_passes{0};
constexpr uint32_t kMixerIdleMs = 5;

void mixer_loop() {
    while (!g_mixer_stop.load()) {
        g_mixer_wake.wait(kMixerIdleMs);
        if (g_mixer_stop.load()) break;
        if (!GA_StreamTableMutex.try_lock()) continue;
        if (g_table_open) {
            for (int i = 0; i < GA_STREAM_SLOTS; ++i) {
                st_GA_STREAMSLOT& slot = GA_StreamTable[i];
                if (!slot.stream) continue;
                if (slot.type == GA_ID_WAVSTREAM1 || slot.type == GA_ID_RAWSTREAM1)
                    GA_ServicePcmStream(slot.stream, slot.type);
            }
        }
        GA_StreamTableMutex.unlock();
        ++g_mixer_passes;
    }
}

void stop_mixer() {
    if (!GA_MixerThread.running()) return;
    g_mixer_stop.store(true);
    g_mixer_wake.set();
    GA_MixerThread.join();
}

// A program that ends without ShutDown still stops the mixer thread first.
struct MixerStopper {
    ~MixerStopper() { stop_mixer(); }
} g_mixer_stopper;

// A stream kind the library accepts but that has no operations.
struct GA_EMPTYSTATE {
    GAUDIO1* device;
};
struct GA_EMPTYSTREAM {
    GA_EMPTYSTATE* State;
};

// What the library has handed out and not freed (nothing frees a device).
std::mutex g_objects_mutex;
std::set<void*>* g_objects = new std::set<void*>;

}  // namespace

void GA_TrackObject(void* object) {
    std::lock_guard<std::mutex> lock(g_objects_mutex);
    g_objects->insert(object);
}

void GA_ForgetObject(void* object) {
    std::lock_guard<std::mutex> lock(g_objects_mutex);
    g_objects->erase(object);
}

unsigned short GA_GetDLLVersion() { return GA_DLL_VERSION; }

void* GA_GetInterface(unsigned long id) {
    if (id != GA_ID_GAUDIO1) return nullptr;
    GAUDIO1* device = new GAUDIO1;
    std::memset(static_cast<void*>(device), 0, sizeof *device);
    GA_TrackObject(device);
    return device;
}

void GAUDIO1::SetError(GA_ERRORCODE code, uint32_t system_code) {
    LastError = code;
    LastSystemError = system_code;
}

void GAUDIO1::GetLastError(st_GA_ERRORFORMAT* record) {
    if (!record) return;
    record->ErrorCode = LastError;
    record->SystemError = LastSystemError;
}

long GAUDIO1::Init(unsigned long flags) {
    if (flags & GA_INIT_DIRECTSOUND) {
        // The platform's device needs no window to share.
        DirectSound = plat::sound_device();
        if (!DirectSound) {
            SetError(GA_ERR_DSOUND, GA_SYSERR_DEVICE);
            return 0;
        }
    }
    if (flags & GA_INIT_PRIMARY) {
        if (!DirectSound) {
            SetError(GA_ERR_DSOUND, GA_SYSERR_DEVICE);
            return 0;
        }
        PrimaryBuffer = DirectSound;
    }
    // A second Init replaces the registry and its mixer thread.
    stop_mixer();
    GA_StreamTableMutex.lock();
    std::memset(GA_StreamTable, 0, sizeof GA_StreamTable);
    g_table_open = true;
    GA_StreamTableMutex.unlock();
    g_mixer_stop.store(false);
    if (!GA_MixerThread.start(mixer_loop)) {
        SetError(GA_ERR_SYSTEM, 8);  // not enough resources
        return 0;
    }
    return 1;
}

void* GAUDIO1::GetStreamInterface(unsigned long id) {
    switch (id) {
    case GA_ID_MP3STREAM1: return GA_NewMp3Stream(this);
    case GA_ID_WAVSTREAM1: return GA_NewWavStream(this);
    case GA_ID_RAWSTREAM1: return GA_NewRawStream(this);
    case GA_ID_STREAM4:
    case GA_ID_STREAM5: {
        auto* s = new GA_EMPTYSTREAM;
        s->State = new GA_EMPTYSTATE{this};
        GA_TrackObject(s);
        return s;
    }
    default: SetError(GA_ERR_UNKNOWN_STREAM, 0); return nullptr;
    }
}

long GAUDIO1::SetInternalPriority(int priority) {
    plat::ThreadPriority p;
    switch (priority) {
    case -15: p = plat::ThreadPriority::Idle; break;
    case -2: p = plat::ThreadPriority::Lowest; break;
    case -1: p = plat::ThreadPriority::BelowNormal; break;
    case 0: p = plat::ThreadPriority::Normal; break;
    case 1: p = plat::ThreadPriority::AboveNormal; break;
    case 2: p = plat::ThreadPriority::Highest; break;
    case 15: p = plat::ThreadPriority::TimeCritical; break;
    default: SetError(GA_ERR_SYSTEM, 87); return 0;  // invalid parameter
    }
    if (!GA_MixerThread.set_priority(p)) {
        SetError(GA_ERR_SYSTEM, 6);  // no thread
        return 0;
    }
    return 1;
}

void GAUDIO1::ShutDown() {
    // The mixer thread stops first, so nothing uses the registry while it
    // closes; the callers have killed their streams before.
    stop_mixer();
    GA_StreamTableMutex.lock();
    PrimaryBuffer = nullptr;
    DirectSound = nullptr;  // the platform owns the device itself
    std::memset(GA_StreamTable, 0, sizeof GA_StreamTable);
    g_table_open = false;
    GA_StreamTableMutex.unlock();
}

int GA_RegisterStream(void* stream, unsigned long type) {
    if (GA_StreamTableMutex.lock_for(GA_LOCK_WAIT_MS) != plat::WaitResult::Acquired) return 0;
    int result = 0;
    if (g_table_open) {
        for (st_GA_STREAMSLOT& slot : GA_StreamTable) {
            if (slot.stream) continue;
            slot.stream = stream;
            slot.type = type;
            result = 1;
            break;
        }
    }
    GA_StreamTableMutex.unlock();
    return result;
}

int GA_UnregisterStream(void* stream) {
    if (GA_StreamTableMutex.lock_for(GA_LOCK_WAIT_MS) != plat::WaitResult::Acquired) return 0;
    for (st_GA_STREAMSLOT& slot : GA_StreamTable)
        if (slot.stream == stream) slot = st_GA_STREAMSLOT{nullptr, 0};
    GA_StreamTableMutex.unlock();
    return 1;
}

bool GA_StreamRegistered(void* stream, unsigned long type) {
    if (!stream || !g_table_open) return false;
    for (const st_GA_STREAMSLOT& slot : GA_StreamTable)
        if (slot.stream == stream) return slot.type == type;
    return false;
}

bool GA_LockStreamTable(uint32_t ms) { return GA_StreamTableMutex.lock_for(ms) == plat::WaitResult::Acquired; }
void GA_UnlockStreamTable() { GA_StreamTableMutex.unlock(); }
void GA_WakeMixer() { g_mixer_wake.set(); }
uint64_t GA_MixerPasses() { return g_mixer_passes.load(); }

long GA_FileSize(std::FILE* file) {
    if (!file) return 0;
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size < 0 ? 0 : size;
}

std::string GA_ResolvePath(const char* name) {
    if (!name || !*name) return std::string();
    if (name[0] == '/') return name;  // a host path
    std::string host = plat::resolve_read(name);
    return host.empty() ? std::string(name) : host;
}

int GA_VolumeToDb(float v) {
    if (v == 0.0f) return -10000;
    const double db = 2000.0 * std::log10(std::fabs(static_cast<double>(v)));
    if (db < -10000.0) return -10000;
    return static_cast<int>(db);  // toward zero
}

bool GA_PanToDb(float p, int* out) {
    double db;
    if (p == 0.0f) {
        db = 0;  // centre
    } else if (p <= -1.0f) {
        db = 10000;
    } else if (p < 0.0f) {
        db = std::min(10000.0, -2000.0 * std::log10(1.0 + p));
    } else if (p >= 1.0f) {
        db = -10000;
    } else {
        db = std::max(-10000.0, 2000.0 * std::log10(1.0 - p));
    }
    *out = static_cast<int>(db);
    return true;
}

float GA_DbToVolume(int hundredths) {
    const double v = std::pow(10.0, hundredths / 2000.0);
    return static_cast<float>(v < 0 ? 0 : (v > 1 ? 1 : v));
}

int GA_RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }
