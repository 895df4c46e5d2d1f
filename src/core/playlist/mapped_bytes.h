#pragma once
// MappedBytes: the rest of an open file mapped into memory, read-only, so a
// large file is read without copying it first.
//
// A mapped file that another program cuts short would end this one with
// SIGBUS at the first read past the new end. While a MappedBytes lives, its
// range is guarded: a SIGBUS inside it replaces the mapping from the faulting
// page to the end with zero pages, marks the bytes lost and lets the read go
// on. A reader then meets NUL bytes where the cut begins (no well-formed
// text holds one) and stops there, as at a fault in the file. A SIGBUS
// anywhere else goes to the handler that was there before (by default the
// end of the program, as without the guard).
//
// Any thread may create and read one; each lives on one thread. At most a
// few mappings are guarded at once; when none is free, or the file cannot
// be mapped, Bytes() is empty and the caller reads the file instead.

#include <QByteArrayView>

class QFileDevice;

class MappedBytes
{
public:
    // Maps File (open for reading, a plain file) from its position to its
    // end and moves the position to the end. Files smaller than MinSize are
    // not mapped (reading them costs less).
    explicit MappedBytes(QFileDevice &File);
    ~MappedBytes();
    MappedBytes(const MappedBytes &) = delete;
    MappedBytes &operator=(const MappedBytes &) = delete;

    static constexpr qint64 MinSize = qint64(1024) * 1024;

    // The bytes, valid while this lives; empty when the file was not mapped.
    QByteArrayView Bytes() const { return m_bytes; }
    // True once a read found part of the range gone (the file cut short):
    // the bytes from that page on read as zeros.
    bool Lost() const;

private:
    void *m_base = nullptr; // the whole mapping, from a page boundary
    qsizetype m_length = 0;
    int m_slot = -1; // the guard's slot, -1 when unguarded (then unmapped)
    QByteArrayView m_bytes;
};
