#pragma once
// Power units. Powers are always held in dBm; a unit index (0 to 4) only chooses how they are
// shown and entered. The sweep definition and the results document convert by the same rule.
//
//   0 "dBm"      x
//   1 "dBmV"     x + 48.75
//   2 "dBuV"     x + 108.75
//   3 "dBmV/Hz"  x + 48.75  - B
//   4 "dBuV/Hz"  x + 108.75 - B       B = 10 log10(bandwidth in Hz)
//
// Any other index converts nothing.

#include <string_view>

constexpr int kPowerUnitCount = 5;

// The name of unit index `units`; an index outside 0 to 4 converts like "dBm" and is named so,
// which keeps a written file consistent with what the document showed.
const char* PowerUnitName(int units);

// Exact, case-sensitive comparison with the names of index 0 to 3 in turn; anything else,
// "dBuV/Hz" or not a unit name at all, gives 4.
int PowerUnitsFromName(std::string_view name);

// Bandwidth in MHz of a frequency range text such as "5:42 MHz": the number after the first
// ':' minus the number at the start, both read as by "%f". A text without ':' gives 37. A text
// whose two numbers cannot both be read also gives 37, the width of the instrument's standard
// range, rather than an undefined value.
float BandwidthOfFreqRange(std::string_view text);

// dBm to the units and back. Computed in double precision, the result rounded to float.
float ToPowerUnits(int units, float bandwidthMHz, float dBm);
float FromPowerUnits(int units, float bandwidthMHz, float value);
