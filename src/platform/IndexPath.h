#pragma once
#include <QHashFunctions>
#include <QMetaType>

// A row of a table: its section and its row within the section.
struct IndexPath
{
    int section = -1;
    int row = -1;

    static IndexPath indexPathForRow(int row, int section) { return IndexPath{section, row}; }
    // False for the "no row" answer of a look-up.
    bool isValid() const { return section >= 0 && row >= 0; }
    bool operator==(const IndexPath& o) const = default;
    bool operator<(const IndexPath& o) const { return section != o.section ? section < o.section : row < o.row; }
};

inline size_t qHash(const IndexPath& p, size_t seed = 0)
{
    return qHashMulti(seed, p.section, p.row);
}

Q_DECLARE_METATYPE(IndexPath)
