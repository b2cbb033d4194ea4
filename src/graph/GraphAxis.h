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

// Ticks i = 0..n sit at minimum + i * step with n = truncate((maximum - minimum) / step), the
// quotient first raised by a thousandth so that a span a rounding error short of n steps has n.
// Returns n, or -1 when there are no ticks (maximum below minimum; also a step that is zero,
// negative or not a number, or more than 100000 ticks, which no page can show).
int AxisTickCount(const CGraphAxis& axis);

// The label of every tick. The values are added up in single precision from the minimum and
// the step (both rounded to single precision first); when every value is a whole number the
// labels are "%d", otherwise all of them are "%.1f".
std::vector<std::string> AxisTickLabels(const CGraphAxis& axis);
