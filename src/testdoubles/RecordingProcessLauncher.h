#pragma once
// A process launcher for tests: records every start instead of making a process, and answers
// with a result the test chose.

#include "platform/ProcessLauncher.h"

#include <optional>
#include <string>
#include <vector>

class RecordingProcessLauncher : public ProcessLauncher {
public:
    struct Started {
        std::string program;
        std::vector<std::string> arguments;
        std::optional<WindowPosition> position;
    };

    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::optional<WindowPosition>& position) override {
        m_started.push_back({program, arguments, position});
        return m_bSucceed;
    }

    bool m_bSucceed = true;
    std::vector<Started> m_started;
};
