// Settings file reader: arbitrary bytes as "Vorlane.ini", read through every profile operation
// the programs use, then one key written into it and read again.

#include "FuzzTarget.h"
#include "core/ProgramValues.h"
#include "core/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "setup/NprSetup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One scratch directory per process, removed at exit.
class Scratch {
public:
    Scratch() {
        // In memory where there is a /dev/shm: each input is written and read several times.
        char shm[] = "/dev/shm/vorlane-fuzz-XXXXXX";
        char tmp[] = "/tmp/vorlane-fuzz-XXXXXX";
        char* tmpl = ::access("/dev/shm", W_OK) == 0 ? shm : tmp;
        if (mkdtemp(tmpl)) {
            m_dir = std::string(tmpl) + "/";
        }
    }
    ~Scratch() {
        std::remove((m_dir + "Vorlane.ini").c_str());
        ::rmdir(m_dir.c_str());
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader is what is tested here, not the disk: the saves are not flushed.
    static const FileSyncFunction previous = SetFileSyncFunction([](int) { return 0; });
    (void)previous;
    static Scratch scratch;
    if (scratch.Dir().empty()) {
        return 0;
    }
    const std::string file = scratch.Dir() + "Vorlane.ini";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const Profile settings(file);
    ProgramValues program;
    program.m_strInstallDir = scratch.Dir();
    const Profile options(program.OptionsFileName());

    std::string all = GetPrivateProfileString("Paths", "Data", "", file) +
                      GetPrivateProfileString("Options", "Range1", "N/A", file, 64) +
                      settings.GetProfileString("Graph", "Units", "dBm") +
                      ReadOptionsLabel(options, "Notch1");
    // Any int may come back: their sum is taken wider, so only the readers are on trial.
    const long long sum =
        static_cast<long long>(settings.GetProfileInt("Communication", "Port", 0)) +
        settings.GetProfileInt("NPR Range", "Limit", 90);
    volatile float f =
        settings.GetProfileFloat("Graph", "SpecLimit", 60.0f) + static_cast<float>(sum);
    (void)f;
    ReadPathSettings(settings, program);

    settings.WriteProfileString("Previous", "Notes", "fuzz\r\nnote");
    all += settings.GetProfileString("Previous", "Notes");
    return all.empty() ? 1 : 0;
}
