#pragma once
// Starting another program (the sweep definition editor) as a separate process that runs on
// its own: the caller does not wait for it.
//
// The program gets exactly the argument vector given - no command processor, no quoting - so
// a path with blanks arrives as one argument. Where the new program should put its window is
// passed in its environment as VORLANE_WINDOW_POS="x,y" (screen pixels); the argument vector
// stays as it is. The new process inherits no descriptors beyond standard input, output and
// error.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct WindowPosition {
    int x = 0;
    int y = 0;
};

// Name of the environment variable that carries the window position to the new program.
constexpr const char* kWindowPositionVariable = "VORLANE_WINDOW_POS";

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts `program` (a path) with `arguments` as its whole argument vector, arguments[0]
    // included. False when the program file is missing or not executable, or the process
    // cannot be made.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::optional<WindowPosition>& position) = 0;
};

// The real launcher (posix_spawn), made by the program and by the tests that start a real
// process.
class SpawnProcessLauncher : public ProcessLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::optional<WindowPosition>& position) override;

    // Every program started from now on gets NAME=value in its environment, in place of this
    // program's own NAME (the test application passes on the settings file it runs on).
    void SetEnvironment(const std::string& name, const std::string& value);

private:
    std::vector<std::string> m_environment; // "NAME=value"
};

// Where a started program's standard output and error go: an empty path keeps this program's,
// any other is opened for writing (created, or emptied); "/dev/null" throws the text away.
struct ProcessOutput {
    std::string out;
    std::string err;
};

// Starts a program as SpawnProcessLauncher does (the same checks, argument vector, environment
// and descriptors) and gives its process id, or -1; the caller stops and reaps the process
// itself. `output` says where its standard output and error go. `environment` ("NAME=value")
// replaces or adds those variables. Nothing is allocated between the fork and the exec, so this
// is safe in a program with threads.
pid_t SpawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const std::optional<WindowPosition>& position, const ProcessOutput& output = {},
                   const std::vector<std::string>& environment = {});
