#pragma once
// Shared pieces of the graph tests: a host window of fixed size and a small results document.

#include "graph/ReportViewHost.h"
#include "results/VorlaneDoc.h"

#include <memory>
#include <string>

class FakeHost : public ReportViewHost {
public:
    SurfaceRect client{0, 0, 1000, 900};
    SurfacePoint scroll;
    const Picture* picture = nullptr;
    int invalidations = 0;
    int scrollWidth = -1;
    int scrollHeight = -1;

    SurfaceRect GetClientRect() const override { return client; }
    void Invalidate(bool) override { ++invalidations; }
    const Picture* GetHeaderPicture() const override { return picture; }
    void SetScrollSizes(int width, int height) override {
        scrollWidth = width;
        scrollHeight = height;
    }
    SurfacePoint GetScrollPosition() const override { return scroll; }
};

// Five points at inputs -40 to -20 dBm with NPR 20, 30, 45, 50, 35 dB: with an acceptable NPR
// of 40 dB the passing range runs from -31.67 to -21.67 dBm (10 dB); the peak is point 3.
inline std::unique_ptr<CVorlaneDoc> MakeFivePointDoc(float specLimit = 40.0f,
                                                     float rangeLimit = 8.0f,
                                                     const std::string& fileName = "Run1.txt") {
    auto doc = std::make_unique<CVorlaneDoc>(Profile());
    const float inputs[] = {-40, -35, -30, -25, -20};
    const float nprs[] = {20, 30, 45, 50, 35};
    for (int i = 0; i < 5; ++i)
        doc->AddMeasurement(inputs[i], inputs[i] + 15, inputs[i] + 15 - nprs[i], nprs[i]);
    doc->m_fGraphXMin = -40;
    doc->m_fGraphXMax = -20;
    doc->m_fGraphYMin = 0;
    doc->m_fGraphYMax = 60;
    doc->m_fSpecLimit = specLimit;
    doc->m_fRangeLimit = rangeLimit;
    doc->m_strFileName = fileName;
    doc->m_strNotes = "notes of " + fileName;
    doc->m_strDateSaved = "03/14/26";
    doc->m_strTestName = "Sample";
    doc->m_strTechnician = "Bench 2";
    doc->m_strModel = "LA-820";
    doc->m_strSerial = "A10342";
    doc->SetFreqRange("5:42 MHz");
    doc->SetNotchFreq("21.4 MHz");
    doc->Analyse();
    return doc;
}
