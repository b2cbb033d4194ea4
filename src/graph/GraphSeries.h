#pragma once
// One data series of the graph: a name and a growing list of (x, y) points.
//
// The point storage starts with room for 16 points and doubles whenever it is full (a new array
// of twice the size, the points copied over, the old array freed), so appending stays cheap
// while a sweep adds points one by one to a series that may already be long.

#include <memory>
#include <string>

class CGraphSeries {
public:
    explicit CGraphSeries(std::string name);
    virtual ~CGraphSeries();
    CGraphSeries(const CGraphSeries&) = delete;
    CGraphSeries& operator=(const CGraphSeries&) = delete;

    // False (and the point is dropped) only when the storage cannot grow.
    bool AddPoint(double x, double y);
    // The caller keeps index below GetCount().
    void GetPoint(int index, double& x, double& y) const;
    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    std::string GetName() const { return m_strName; }

private:
    struct Point {
        double x;
        double y;
    };

    std::string m_strName;
    std::unique_ptr<Point[]> m_pPoints;
    int m_nCount = 0;
    int m_nCapacity = 0;
};
