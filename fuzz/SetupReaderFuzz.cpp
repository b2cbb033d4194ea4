// Sweep definition reader: arbitrary bytes as a ".swp" file, then the definition written and
// read back, with the step counts and unit conversions the sweep and the editor use.

#include "FuzzTarget.h"
#include "platform/Profile.h"
#include "setup/NprSetup.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Profile settings("/nonexistent/vorlane-fuzz/Vorlane.ini");
    CNprSetup setup(settings, settings);
    LineArchive in = LineArchive::ForLoading(std::string(reinterpret_cast<const char*>(data), size),
                                             "/fuzz/input.swp");
    setup.Serialize(in);
    volatile float sink = 0.0f;
    for (int i = 0; i < setup.SegmentsInTable(); ++i) {
        sink = sink + static_cast<float>(SweepStepCount(setup, i)) + setup.GetMinPower(i);
    }
    sink = sink + setup.GetBandwidth() + setup.GetXMin() + setup.FromUnits(setup.GetXMax());

    LineArchive out = LineArchive::ForStoring("/fuzz/output.swp");
    setup.Serialize(out);
    CNprSetup again(settings, settings);
    LineArchive back = LineArchive::ForLoading(out.Data(), "/fuzz/output.swp");
    again.Serialize(back);
    return 0;
}
