#pragma once

#include <QtGlobal>

// The most pages an SQLite b-tree takes for cells of known figures, from the file format: a table
// leaf keeps a record of up to (usable - 35) bytes whole and moves the rest of a larger one to
// overflow pages of (usable - 4) bytes each, keeping at least ((usable - 12) * 32 / 255 - 23) on
// the leaf; an index leaf keeps up to ((usable - 12) * 64 / 255 - 23) bytes of an entry. The
// bound holds for every mix of record sizes: a leaf is counted as holding no more than the room
// that is certainly filled in it, which depends on the largest cell:
//  - a leaf filled by rows appended in key order is closed only when the next cell does not fit,
//    so it holds more than (leaf room - largest cell);
//  - a leaf that SQLite split or rebalanced (cells inserted out of order, or grown afterwards)
//    shares its cells with its two siblings: the cells of the three are packed anew into as few
//    leaves as hold them, each but the last full (more than leaf room - largest cell) before the
//    last two are evened out, and three full leaves need a fourth only when they overflow, so
//    the leaves hold on average more than two thirds of (leaf room - largest cell);
//  - a leaf holds at least one cell, so records of more than half a page count one page each;
//  - cells that fit in one leaf leave the root a leaf.
// Interior pages are counted level by level, each holding half of what fits in it.
class BTreeRoom {
public:
    // The cells of one b-tree: how many, their payloads (records, or index keys with the rowid)
    // in all and the largest.
    struct Cells {
        qint64 count = 0;
        qint64 payload = 0;
        qint64 largest = 0;
    };
    enum class Kind { Table, Index };
    // How the leaves are filled: by appending in key order, or by inserts anywhere and records
    // that grow after they were written.
    enum class Filling { Appended, Rebalanced };

    BTreeRoom(qint64 pageSize, qint64 reservedBytes);

    // Every page of the b-tree (leaves, interior pages, overflow pages), its root included.
    qint64 Pages(Kind kind, const Cells& cells, Filling filling) const;

    qint64 PageSize() const { return m_pageSize; }

private:
    qint64 m_pageSize;
    qint64 m_usable;
};
