#pragma once
// kvax-sim started from its build path (KVAX_SIM_PATH) for one test or benchmark, on a link in
// a temporary directory of its own, and always stopped (SIGTERM, then reaped) when the object
// goes.

#include "platform/ProcessLauncher.h"
#include "toolkit/TempDir.h"

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> options) : m_strLink(m_dir.Path("kvax")) {
        std::vector<std::string> args = {KVAX_SIM_PATH, "--link", m_strLink};
        args.insert(args.end(), options.begin(), options.end());
        // posix_spawn: a test may have threads running, so nothing may be allocated between a
        // fork and an exec.
        m_pid = SpawnProcess(KVAX_SIM_PATH, args, std::nullopt, /*quiet=*/true);
        // Ready once the link is there (a few milliseconds; 10 s is a generous bound).
        for (int i = 0; i < 1000 && !Ready(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Ready() const {
        struct stat st {};
        return m_pid > 0 && ::lstat(m_strLink.c_str(), &st) == 0;
    }
    const std::string& Link() const { return m_strLink; }

    // Stops the simulator and waits for it; true when it removed its link.
    bool Stop() {
        if (m_pid <= 0)
            return true;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        struct stat st {};
        return ::lstat(m_strLink.c_str(), &st) != 0;
    }

private:
    TempDir m_dir;
    std::string m_strLink;
    pid_t m_pid = -1;
};
