// No window and no devices: pages are shown nowhere, and input comes only
// from the script (released frame by frame by the event pump).
#include "platform/backend.h"

namespace plat {
namespace {

class HeadlessBackend final : public Backend {
public:
    bool open_window(const char*, int, int, bool) override { return true; }
    void close_window() override {}
    bool set_mode(int, int, PixelFormat) override { return true; }
    bool present(const Surface&) override { return true; }
    void pump(std::vector<Event>&) override {}
    bool is_headless() const override { return true; }
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace plat
