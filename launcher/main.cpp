// launcher [--headless] [--script FILE] [--user DIR] [--media DIR] ...
// The platform's options only; the rest of the command line is not read.
#include <cstdio>
#include <string>

#include "launcher/launcher.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // Every line on stderr, the platform's own included, under this name.
    plat::set_log_program("launcher");
    plat::ParsedCommandLine cl = plat::parse_command_line(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "launcher: %s\n%s", cl.error.c_str(), plat::options_usage());
        return 2;
    }
    std::string error;
    if (!plat::start(cl.options, error)) {
        std::fprintf(stderr, "launcher: %s\n", error.c_str());
        return 2;
    }
    const int rc = launcher::launcher_main(launcher::Settings{});
    plat::stop();
    return rc;
}
