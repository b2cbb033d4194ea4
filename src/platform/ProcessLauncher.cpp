#include "platform/ProcessLauncher.h"

#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The variable's name of a "NAME=value" entry, with its "=".
std::string_view NameOf(std::string_view entry) {
    const std::size_t equals = entry.find('=');
    return equals == std::string_view::npos ? entry : entry.substr(0, equals + 1);
}

} // namespace

pid_t SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<WindowPosition>& position, const ProcessOutput& output,
                   const std::vector<std::string>& environment) {
    // posix_spawn reports a program that cannot be executed, but checking first also
    // refuses a directory or a file without execute permission with a clear answer.
    struct stat st {};
    if (program.empty() || stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        access(program.c_str(), X_OK) != 0) {
        return -1;
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    // This program's environment, with the window position and the variables given replaced
    // or added.
    const std::string prefix = std::string(kWindowPositionVariable) + "=";
    std::string positionEntry;
    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view name = NameOf(*e);
        const bool replaced = name == prefix || std::any_of(environment.begin(), environment.end(),
                                                            [name](const std::string& v) {
                                                                return NameOf(v) == name;
                                                            });
        if (!replaced) {
            envp.push_back(*e);
        }
    }
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    if (position) {
        positionEntry = prefix + Format("%d,%d", position->x, position->y);
        envp.push_back(positionEntry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    // The serial port and every other descriptor stay with this program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!output.out.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!output.err.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output.err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool SpawnProcessLauncher::Start(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::optional<WindowPosition>& position) {
    const pid_t pid = SpawnProcess(program, arguments, position, {}, m_environment);
    if (pid < 0) {
        return false;
    }
    // Nobody waits for the editor; a detached waiter collects its exit status so that it
    // leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void SpawnProcessLauncher::SetEnvironment(const std::string& name, const std::string& value) {
    const std::string entry = name + "=" + value;
    for (std::string& existing : m_environment) {
        if (NameOf(existing) == NameOf(entry)) {
            existing = entry;
            return;
        }
    }
    m_environment.push_back(entry);
}
