#pragma once
// An axis of the graph: its fixed range, the distance between ticks and its title. The graph
// never scales an axis to its data; the owner sets the range.

#include <string>
#include <vector>

class CGraphAxis {
public:
    CGraphAxis(double minimum, double maximum, double step, std::string title)
        : m_strTitle(std::move(title)), m_dMin(minimum), m_dMax(maximum), m_dStep(step),
          m_dSpan(maximum - minimum) {}

    std::string m_strTitle;
    double m_dMin;
    double m_dMax;
    double m_dStep;
    double m_dSpan; // maximum - minimum
};

// The tick values: every whole multiple of the step from the minimum up to the maximum, so that
// the ticks fall on round values of the unit shown whatever the limits (an axis from -17.55 in
// steps of 0.1 has its ticks at -17.5, -17.4, ...; one from 8.75 in steps of 10 at 10, 20, ...).
// A limit a thousandth of a step beside a multiple still gets that tick (limits that come from
// single-precision values, per-hertz units above all, miss whole numbers by a hair). Empty when
// there are no ticks: maximum below minimum, a step that is zero, negative or not a number, or
// more than 100000 ticks, which no page can show.
std::vector<double> AxisTickValues(const CGraphAxis& axis);

// The number of the last tick (ticks 0..n), -1 when there are none.
int AxisTickCount(const CGraphAxis& axis);

// The label of every tick, each naming the value at its own tick: "%d" when every value is a
// whole number, otherwise every label with the fewest decimals (at least one) that print every
// value exactly ("%.1f" for steps of a tenth or a half).
std::vector<std::string> AxisTickLabels(const CGraphAxis& axis);
