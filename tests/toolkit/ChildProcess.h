#pragma once
// The one way a test or benchmark starts another program (vorlane-cli, Vorlane, kvax-sim, a
// tool such as pdftotext): SpawnProcess, the start the test application itself uses. The
// program gets exactly the argument vector given (no command processor, no quoting) and
// nothing is allocated between the fork and the exec, so a test may have threads running.
// Its standard output and error are captured into files of the object's own, or its output is
// thrown away (its errors still reach the test's log), or both are left with the test's. The
// process never outlives the object: one still running is killed and reaped when the object goes.

#include "platform/ProcessLauncher.h"
#include "toolkit/TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// How a started program ended: its exit status (-1 when it was not started, ended on a
// signal or was killed after the bound) and what it wrote, when captured.
struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

struct ChildOptions {
    enum class Output { Capture, Discard, Inherit };
    Output output = Output::Capture;
    std::vector<std::string> environment; // "NAME=value", in place of the test's own NAME
};

class ChildProcess {
public:
    // Starts `program` (a path) with `arguments` after argv[0], which is the program's path.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const ChildOptions& options = {})
        : m_output(options.output) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProcessOutput output;
        if (m_output == ChildOptions::Output::Capture) {
            output = {m_dir.Path("stdout"), m_dir.Path("stderr")};
        } else if (m_output == ChildOptions::Output::Discard) {
            output.out = "/dev/null";
        }
        m_pid = SpawnProcess(program, argv, std::nullopt, output, options.environment);
    }
    ~ChildProcess() { Stop(SIGKILL); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Waits for the program to end. One still running after `bound` (generous: a test never
    // depends on how long a program takes) is killed and reported with status -1.
    ProcessRun Wait(std::chrono::milliseconds bound = std::chrono::minutes(3)) {
        ProcessRun run;
        if (m_pid <= 0) {
            return run;
        }
        const auto deadline = std::chrono::steady_clock::now() + bound;
        int status = 0;
        pid_t got = 0;
        while ((got = ::waitpid(m_pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (got == m_pid) {
            m_pid = -1;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            Stop(SIGKILL);
        }
        if (m_output == ChildOptions::Output::Capture) {
            run.out = TempDir::Read(m_dir.Path("stdout"));
            run.err = TempDir::Read(m_dir.Path("stderr"));
        }
        return run;
    }

    // Sends `signal` to a program still running and reaps it.
    void Stop(int signal = SIGTERM) {
        if (m_pid <= 0) {
            return;
        }
        ::kill(m_pid, signal);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

private:
    TempDir m_dir; // the captured output
    ChildOptions::Output m_output;
    pid_t m_pid = -1;
};

// Starts a program and waits for it (with Wait's bound).
inline ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const ChildOptions& options = {}) {
    return ChildProcess(program, arguments, options).Wait();
}

// The path of an executable `name` on PATH, or "" (a tool a test may skip without).
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        struct stat st {};
        if (end > start && ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}
