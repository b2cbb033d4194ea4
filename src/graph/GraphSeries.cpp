/*
 * Stores the points of a series in an array that it alone owns and enlarges on demand. Allocation
 * failure is reported by return value, and the points already stored stay intact.
 */
#include "graph/GraphSeries.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {
constexpr int kInitialCapacity = 16;
}

CGraphSeries::CGraphSeries(std::string name) : m_strName(std::move(name)) {
    m_pPoints.reset(new (std::nothrow) Point[kInitialCapacity]);
    m_nCapacity = m_pPoints ? kInitialCapacity : 0;
}

CGraphSeries::~CGraphSeries() = default;

bool CGraphSeries::AddPoint(double x, double y) {
    if (m_nCount == m_nCapacity) {
        // Keeps the doubling below from overflowing int.
        if (m_nCapacity > INT_MAX / 2)
            return false;
        // The capacity is 0 when the constructor's allocation failed; the first point then tries
        // again with 16.
        int capacity = m_nCapacity > 0 ? m_nCapacity * 2 : kInitialCapacity;
        std::unique_ptr<Point[]> grown(new (std::nothrow)
                                           Point[static_cast<std::size_t>(capacity)]);
        if (!grown)
            return false;
        std::copy(m_pPoints.get(), m_pPoints.get() + m_nCount, grown.get());
        m_pPoints = std::move(grown);
        m_nCapacity = capacity;
    }
    m_pPoints[static_cast<std::size_t>(m_nCount)] = Point{x, y};
    ++m_nCount;
    return true;
}

void CGraphSeries::GetPoint(int index, double& x, double& y) const {
    const Point& p = m_pPoints[static_cast<std::size_t>(index)];
    x = p.x;
    y = p.y;
}
