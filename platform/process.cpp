/*
 * Wraps posix_spawn and waitpid. Neither function keeps state, so the caller must hold on to the
 * pid that start_process returns if it wants the exit code from wait_process.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

extern char** environ;

namespace plat {

int start_process(const std::string& program, const std::vector<std::string>& args,
                  const std::string& directory) {
    if (program.empty()) {
        log("start_process: no program");
        return -1;
    }
    // A relative path names the program from here, not from `directory`
    // (the child changes there before it starts the program).
    std::string path = program;
    // With /home/a current, bin/tool becomes /home/a/bin/tool; a bare name stays as it is for the
    // PATH search.
    if (path.find('/') != std::string::npos && path[0] != '/' && !directory.empty()) {
        std::error_code ec;
        const std::filesystem::path abs = std::filesystem::absolute(path, ec);
        if (!ec) path = abs.string();
    }
    // The pointers borrow from path and args, so neither may change before the spawn; the null
    // entry ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    const bool search = path.find('/') == std::string::npos;
    // The spawn functions return the error number itself, which is why strerror gets rc and not
    // errno.
    const int rc = search ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                          : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        log("start_process: cannot start %.300s in '%.300s': %s", program.c_str(), directory.c_str(),
            std::strerror(rc));
        return -1;
    }
    return static_cast<int>(pid);
}

int wait_process(int pid) {
    // To waitpid, zero or a negative number means a process group or any child.
    if (pid <= 0) return -1;
    int status = 0;
    pid_t r;
    do {
        // A signal handler can interrupt the wait, which is then simply repeated.
        r = ::waitpid(static_cast<pid_t>(pid), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace plat
