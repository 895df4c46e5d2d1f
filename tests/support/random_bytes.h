#pragma once
// Reproducible noise for fault tests: `size` bytes from a generator seeded
// with `seed`, so a failing row can be run again with the same bytes.

#include <QByteArray>
#include <QRandomGenerator>

inline QByteArray RandomBytes(quint32 seed, int size)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}
