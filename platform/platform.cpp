/*
 * Brings the platform layer up and down around one global backend. start resolves the three
 * folders, then applies seed, display format, port and script before it makes the backend, so a
 * bad folder or script returns false with no new backend made. stop closes the devices, drops the
 * backend and returns to the real clock. The instance lock lives in its own global descriptor,
 * independent of start and stop.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/net_session.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/sound.h"

namespace fs = std::filesystem;

namespace plat {
namespace {
Options g_options;
bool g_started = false;
std::unique_ptr<Backend> g_backend;
// The open lock file, whose descriptor carries the lock; -1 while none is held.
int g_lock_fd = -1;
}  // namespace

Backend* backend() { return g_backend.get(); }
void set_backend(std::unique_ptr<Backend> b) { g_backend = std::move(b); }

std::string program_dir() {
    std::error_code ec;
    // The link names the running binary, so the result does not depend on the current directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string default_user_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over in favour of HOME, so the folder does not move with the
    // current directory.
    if (xdg && *xdg == '/') return std::string(xdg) + "/velmora";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/velmora";
    return "./velmora-user";
}

bool start(const Options& o, std::string& error) {
    if (g_started) stop();
    g_options = o;
    Directories d;
    d.game = o.data_dir.empty() ? program_dir() + "/data" : o.data_dir;
    d.user = o.user_dir.empty() ? default_user_dir() : o.user_dir;
    // Built on the folder resolved above: with --data /g alone, media becomes /g/media.
    d.media = o.media_dir.empty() ? d.game + "/media" : o.media_dir;
    // The error-code forms throughout: a folder that cannot be looked at (a
    // parent the user may not read) is an error to report, not an exception.
    std::error_code ec;
    fs::create_directories(d.user, ec);
    std::error_code dir_ec;
    // This test decides, not the result of the creation, which also returns false for a folder
    // that already exists.
    if (!fs::is_directory(d.user, dir_ec)) {
        const std::error_code& why = ec ? ec : dir_ec;
        error = "cannot create the user folder " + d.user + (why ? ": " + why.message() : std::string());
        return false;
    }
    if (::access(d.user.c_str(), R_OK | W_OK | X_OK) != 0) {
        error = "the user folder " + d.user +
                " cannot be written: " + std::error_code(errno, std::generic_category()).message();
        return false;
    }
    // From here options() returns the folders in use, not the empty strings of the command line.
    g_options.data_dir = d.game;
    g_options.user_dir = d.user;
    g_options.media_dir = d.media;
    set_directories(d);
    reg_reload();

    if (o.seed_set)
        fix_random_seed(o.seed);
    else
        unfix_random_seed();

    set_display_format(o.format);
    if (o.net_port > 0) {
        // Starts from the current settings so that only the port changes.
        NetConfig net = net_config();
        net.port = static_cast<uint16_t>(o.net_port);
        net_configure(net);
    }
    clear_events();
    std::vector<ScriptEvent> script;
    if (!o.script.empty()) {
        std::ifstream in;
        // Opening a directory as a stream can succeed on Linux and fail only on reading, hence the
        // check of the file type.
        if (fs::is_regular_file(o.script, ec)) in.open(o.script, std::ios::binary);
        if (!in.is_open() || !in) {
            error = "the input script " + o.script + " is not a readable file";
            return false;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        if (!parse_input_script(ss.str(), script, error)) return false;
    }

    if (o.headless) {
        use_virtual_clock(true, 0);
        g_backend = make_headless_backend();
    } else {
        use_virtual_clock(false);
        g_backend = make_sdl_backend(error);
        if (!g_backend) return false;
    }
    set_script_events(std::move(script), o.frames);
    close_sound_device();  // the next use opens the new backend's
    set_sound_buffer_frames(o.audio_frames);
    g_started = true;
    return true;
}

void stop() {
    // Sound and window are closed while their backend still exists.
    close_sound_device();
    close_window();
    g_backend.reset();
    clear_events();
    use_virtual_clock(false);
    g_started = false;
}

bool started() { return g_started; }
const Options& options() { return g_options; }
// Without a backend, before start or after stop, the answer is true.
bool headless() { return !g_backend || g_backend->is_headless(); }

std::string make_temp_dir(const std::string& tag) {
    std::error_code ec;
    std::string base = (fs::temp_directory_path(ec) / ("velmora-" + tag + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    const char* d = ::mkdtemp(buf.data());
    return d ? std::string(d) : std::string();
}

int run_command(const std::string& command) {
    const int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code; a shell ended by a signal gives -1.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool acquire_instance_lock(const std::string& user_dir) {
    // Two opens of one file hold separate flocks, so an earlier lock of this process would make
    // the new one fail.
    release_instance_lock();
    const std::string path = user_dir + "/velmora.lock";
    // Close-on-exec matters: a started program that inherited the descriptor would keep the lock
    // after the game ended. The file itself stays behind; only the flock counts.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // No lock file can be made: do not stop the game for that.
        log("instance lock: cannot open %s", path.c_str());
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_lock_fd = fd;
    return true;
}

void release_instance_lock() {
    if (g_lock_fd >= 0) {
        ::flock(g_lock_fd, LOCK_UN);
        ::close(g_lock_fd);
        g_lock_fd = -1;
    }
}

}  // namespace plat
