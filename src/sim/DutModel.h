#pragma once
// The device under test behind the simulated instrument: an amplifier whose noise-power ratio
// follows the classic curve. At low input the thermal noise in the notch dominates and the NPR
// rises 1 dB per dB of input; at high input the intermodulation noise, growing 3 dB per dB
// while the carrier grows 1 dB per dB, dominates and the NPR falls 2 dB per dB. The two noise
// powers add, which rounds the peak off 3 dB below the crossing. Near the compression point
// the carrier itself compresses (3 dB at the compression point).

struct DutReading {
    float m_fCarrier; // dBm at the output, in the measuring bandwidth
    float m_fNoise;   // dBm in the notch
    float m_fNPR;     // dB, carrier - noise
};

class DutModel {
public:
    float m_fGain = 10.0f;             // dB
    float m_fNoiseFloor = -40.0f;      // dBm: thermal noise in the notch at the output
    float m_fCompression = 0.0f;       // dBm input where the carrier is 3 dB compressed
    float m_fNprAtCompression = 10.0f; // dB: distortion-limited NPR at the compression point

    DutReading Measure(float inputDbm) const;
};
