#pragma once
// kvax-sim started from its build path (KVAX_SIM_PATH) for one test or benchmark, on a link in
// a temporary directory of its own, and always stopped (SIGTERM, then reaped) when the object
// goes.

#include "toolkit/ChildProcess.h"
#include "toolkit/TempDir.h"

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

class SimProcess {
public:
    // With `logFrames` the simulator logs every frame (--log), and StopAndReadLog returns it.
    explicit SimProcess(const std::vector<std::string>& options, bool logFrames = false)
        : m_strLink(m_dir.Path("kvax")),
          m_process(
              KVAX_SIM_PATH, Arguments(m_strLink, options, logFrames),
              {logFrames ? ChildOptions::Output::Capture : ChildOptions::Output::Discard, {}}) {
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
        return m_process.Started() && ::lstat(m_strLink.c_str(), &st) == 0;
    }
    const std::string& Link() const { return m_strLink; }

    // Stops the simulator and waits for it; true when it removed its link.
    bool Stop() {
        m_process.Stop(SIGTERM);
        struct stat st {};
        return ::lstat(m_strLink.c_str(), &st) != 0;
    }

    // Stops the simulator and returns its frame log: one line per frame, "<" received and ">"
    // sent, with the payload in printable form.
    std::string StopAndReadLog() {
        ::kill(m_process.Pid(), SIGTERM);
        return m_process.Wait().err;
    }

private:
    static std::vector<std::string>
    Arguments(const std::string& link, const std::vector<std::string>& options, bool logFrames) {
        std::vector<std::string> args = {"--link", link};
        if (logFrames) {
            args.push_back("--log");
        }
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }

    TempDir m_dir;
    std::string m_strLink;
    ChildProcess m_process;
};
