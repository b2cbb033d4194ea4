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

// The launcher the program uses: the one installed with SetProcessLauncher, or else the real
// one (posix_spawn).
ProcessLauncher& GetProcessLauncher();

// Installs a launcher (tests install a recording one); nullptr puts the real one back. The
// caller keeps it alive while it is installed. Returns the one installed before.
ProcessLauncher* SetProcessLauncher(ProcessLauncher* launcher);

// The real launcher, for the program and for the tests that start a real process.
ProcessLauncher& SpawnProcessLauncher();
