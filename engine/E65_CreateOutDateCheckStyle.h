#pragma once
// The distinct statements that wrote one column for one record, in first-output order, as ids of
// the check sheet's statement names.
#include <QString>
#include <vector>

class CE65_CheckSheetNames;

class CE65_CreateOutDateCheckStyle {
public:
    CE65_CreateOutDateCheckStyle() = default;
    virtual ~CE65_CreateOutDateCheckStyle() = default;
    CE65_CreateOutDateCheckStyle(const CE65_CreateOutDateCheckStyle&) = default;
    CE65_CreateOutDateCheckStyle& operator=(const CE65_CreateOutDateCheckStyle&) = default;
    CE65_CreateOutDateCheckStyle(CE65_CreateOutDateCheckStyle&&) = default;
    CE65_CreateOutDateCheckStyle& operator=(CE65_CreateOutDateCheckStyle&&) = default;

    // Adds the statement unless it is there already.
    void AddStyle(int statement);
    const std::vector<int>& GetStyles() const { return m_aStyles; }
    // The names joined by the ideographic space.
    static QString Join(const CE65_CheckSheetNames& names, const int* ids, size_t count);

private:
    std::vector<int> m_aStyles;
};
