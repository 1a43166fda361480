#include "BTreeRoom.h"

#include <algorithm>

namespace {

// Bytes of a varint holding value.
qint64 varintBytes(qint64 value) {
    qint64 bytes = 1;
    for (quint64 v = static_cast<quint64>(value) >> 7; v != 0 && bytes < 9; v >>= 7)
        ++bytes;
    return bytes;
}

qint64 ceilDiv(qint64 a, qint64 b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

} // namespace

BTreeRoom::BTreeRoom(qint64 pageSize, qint64 reservedBytes)
    : m_pageSize(pageSize), m_usable(std::max<qint64>(pageSize - reservedBytes, 512)) {}

qint64 BTreeRoom::Pages(Kind kind, const Cells& cells, Filling filling) const {
    if (cells.count <= 0)
        return 1;
    const qint64 usable = m_usable;
    const qint64 maxLocal = kind == Kind::Table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
    const qint64 largest = std::max<qint64>(cells.largest, 0);
    const bool overflows = largest > maxLocal;

    // A leaf cell: the payload kept on the leaf, its size (and for a table the rowid) as varints,
    // the overflow page's number when there is one, and its pointer in the page.
    const qint64 overhead =
        varintBytes(largest) + (kind == Kind::Table ? 9 : 0) + (overflows ? 4 : 0) + 2;
    const qint64 largestCell = std::min(largest, maxLocal) + overhead;
    const qint64 cellBytes =
        std::min(cells.payload, cells.count * std::min(largest, maxLocal)) + cells.count * overhead;

    const qint64 leafRoom = usable - 8;
    qint64 filled = leafRoom - largestCell;
    if (filling == Filling::Rebalanced)
        filled = filled * 2 / 3;
    // Two leaves stand apart from the rule: the last one, and the first one that the root's
    // first split leaves half full.
    qint64 leaves = filled > 0 ? ceilDiv(cellBytes, filled) + 2 : cells.count;
    leaves = std::min(leaves, cells.count + 1);
    // Cells that fit in one leaf never split the root.
    if (cellBytes <= leafRoom && !overflows)
        leaves = 1;

    // Overflow chains: every record longer than the leaf keeps at least minLocal on it.
    qint64 overflow = 0;
    if (overflows) {
        const qint64 longRecords = std::min(cells.count, cells.payload / (maxLocal + 1));
        overflow =
            std::min(ceilDiv(cells.payload - longRecords * minLocal, usable - 4) + longRecords,
                     longRecords * ceilDiv(largest - minLocal, usable - 4));
    }

    // Interior levels: a table's interior cell is a child pointer and a rowid; an index's carries
    // an entry as well.
    const qint64 interiorCell = kind == Kind::Table ? 4 + 9 + 2 : 4 + largestCell;
    const qint64 perInterior = std::max<qint64>(2, (usable - 12 - interiorCell) / 2 / interiorCell);
    qint64 interior = 0;
    for (qint64 level = leaves; level > 1;) {
        level = ceilDiv(level, perInterior);
        interior += level;
    }
    return leaves + interior + overflow;
}
