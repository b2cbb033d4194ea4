#pragma once
// One program's context: the settings file it uses, the program-wide values of start-up, the
// event loop, the process launcher and the communication objects. The program makes it in
// main, a test makes its own; the constructors that need program state get it, or the part of
// it they need, from here. Nothing else holds program state, so two contexts in one process
// (two programs' settings, two documents) never see each other.
//
//     QtEventLoop loop;
//     SpawnProcessLauncher launcher;
//     ProgramContext context(loop, launcher);
//     context.m_settings = InitProgramValues(programPath, layout, override, args,
//     context.m_values);

#include "comm/CommContext.h"
#include "comm/CommObjects.h"
#include "core/ProgramValues.h"
#include "platform/Messages.h"
#include "platform/ProcessLauncher.h"
#include "platform/Profile.h"

#include <utility>

class ProgramContext {
public:
    // The loop and the launcher must outlive the context.
    ProgramContext(EventLoop& loop, ProcessLauncher& launcher, Profile settings = Profile())
        : m_settings(std::move(settings)), m_loop(loop), m_launcher(launcher),
          m_comm(loop, m_settings) {}
    // The instrument and the link go first: they use the comm context.
    ~ProgramContext() { DestroyCommObjects(m_commObjects); }
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    // The "Options" labels' file ("Vorlane.ini" in the install directory).
    Profile OptionsSettings() const {
        return Profile(m_values.OptionsFileName(), m_values.m_strSiteSettingsFile);
    }

    Profile m_settings;     // the program's own settings file
    ProgramValues m_values; // start-up values, data directory, current sweep definition
    EventLoop& m_loop;
    ProcessLauncher& m_launcher;
    CommContext m_comm;        // response timers and port factory, on m_loop with m_settings
    CommObjects m_commObjects; // the link and the instrument
};

// Makes the context's link and instrument anew with `owner` receiving their messages.
inline void CreateCommObjects(ProgramContext& context, WindowHandle owner) {
    CreateCommObjects(context.m_comm, context.m_commObjects, owner);
}

// Releases the context's instrument and link; the port values stay.
inline void DestroyCommObjects(ProgramContext& context) {
    DestroyCommObjects(context.m_commObjects);
    context.m_comm.ConnectionChanged();
}
