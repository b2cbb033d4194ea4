#pragma once
// The rate the serial line really runs at for a "Baud" setting, one rule for the driver that
// sets it and for everything that estimates from it (the editor's sweep duration, the link's
// exchange timeout).

// The next standard rate up to 56000 (a setting up to 57600 gives 56000, the instrument's top
// rate); 9600, the default rate, for anything faster and for a setting that is no rate at all (a
// negative "Baud": the driver takes the setting as unsigned, so it always came out as 9600 there).
constexpr unsigned SerialLineRate(long long baud) {
    if (baud < 0)
        return 9600;
    if (baud <= 1200)
        return 1200;
    if (baud <= 2400)
        return 2400;
    if (baud <= 4800)
        return 4800;
    if (baud <= 9600)
        return 9600;
    if (baud <= 19200)
        return 19200;
    if (baud <= 38400)
        return 38400;
    if (baud <= 57600)
        return 56000;
    return 9600;
}
