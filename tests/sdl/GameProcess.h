// Runs the rinseworks executable built next to the tests as a child process: an
// argument list (no shell), stdout and stderr captured together, and a time limit after
// which a hung run is killed and reported as such (30 s, stretched for sanitizer builds).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace rwtest {

namespace fs = std::filesystem;

inline fs::path Executable() {
    // tests/sdl_tests sits in <build>/tests; the game in <build>.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "rinseworks";
}

// A sanitizer build of the game runs several times slower: time limits stretch with it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 8;
#else
inline constexpr int kSlowdown = 1;
#endif

struct Result {
    int code = -1;  // exit code; -1 when killed by a signal or by the time limit
    bool timedOut = false;
    bool killed = false;  // killed on purpose (killAfter) before it ended
    std::string output;  // stdout and stderr together
};

// Variables to set for the run on top of ours; kUnset removes one.
using Env = std::map<std::string, std::string>;
inline constexpr const char* kUnset = "\x01unset";

// killAfter > 0: the run is killed with SIGKILL that long after it starts (a crash or
// a power cut at that moment), unless it ended before.
inline Result RunGame(const std::vector<std::string>& args, const Env& env = {},
                      std::chrono::milliseconds killAfter = std::chrono::milliseconds(0)) {
    Result r;
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        const std::string name = kv.substr(0, kv.find('='));
        if (!env.count(name)) envText.push_back(kv);
    }
    envText.push_back("SDL_AUDIODRIVER=dummy");
    for (const auto& [name, value] : env)
        if (value != kUnset) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string exe = Executable().string();
    std::vector<std::string> argText{exe};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argText) argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return r;
    }
    // A run that hangs is a failure of its own, not a stuck test.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(30 * kSlowdown);
    const bool willKill = killAfter.count() > 0;
    char buf[4096];
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (willKill && !r.killed && now >= start + killAfter) {
            r.killed = true;
            ::kill(pid, SIGKILL);  // the pipe then closes and the loop ends
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (willKill && !r.killed)
            left = std::min(left, std::chrono::duration_cast<std::chrono::milliseconds>(start + killAfter - now));
        if (left.count() <= 0 && now >= deadline) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (left.count() <= 0) continue;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        r.output.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!r.timedOut && WIFEXITED(status)) {
        r.code = WEXITSTATUS(status);
        r.killed = false;  // it ended on its own first
    }
    return r;
}

} // namespace rwtest
