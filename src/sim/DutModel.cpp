/*
 * Computes the carrier, the noise in the notch and their ratio for one input power, from the
 * model's public parameters and with no state kept between calls.
 */
#include "sim/DutModel.h"

#include <cmath>

DutReading DutModel::Measure(float inputDbm) const {
    const double in = inputDbm;
    const double linear = in + static_cast<double>(m_fGain);
    const double carrier =
        linear -
        10.0 * std::log10(1.0 + std::pow(10.0, (in - static_cast<double>(m_fCompression)) / 10.0));
    // The intermodulation noise sits this far below the carrier: 2 dB less per dB of input.
    const double nprDistortion =
        static_cast<double>(m_fNprAtCompression) + 2.0 * (static_cast<double>(m_fCompression) - in);
    const double distortion = carrier - nprDistortion;
    // Powers add as milliwatts, not as decibels. With the default parameters, 0 dBm in gives a
    // carrier of 6.99, noise of -3.01 and an NPR of 10.0.
    const double noise =
        10.0 * std::log10(std::pow(10.0, static_cast<double>(m_fNoiseFloor) / 10.0) +
                          std::pow(10.0, distortion / 10.0));
    DutReading reading{};
    reading.m_fCarrier = static_cast<float>(carrier);
    reading.m_fNoise = static_cast<float>(noise);
    reading.m_fNPR = static_cast<float>(carrier - noise);
    return reading;
}
