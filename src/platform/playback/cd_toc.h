#pragma once
// CdToc: a disc's table of contents as libcdio reads it, and the conversions
// between its sectors and MCI's positions: TMSF (track, minute, second,
// frame; track in the low byte) and MSF (minute in the low byte). A frame is
// one sector, 75 to the second. A plain value; reading it is the only call
// that touches the drive.

// cdio.h first: the other libcdio headers rely on its types.
#include <cdio/cdio.h>

#include <cstdint>
#include <vector>

struct CdToc
{
    int FirstTrack = 1;
    // The first sector of each track, then of the lead-out.
    std::vector<lsn_t> Starts;
    std::vector<bool> Audio;

    // False, with toc left partly filled, when the drive has no readable disc.
    static bool Read(CdIo_t *cdio, CdToc &toc);

    int Count() const { return int(Audio.size()); }
    lsn_t Leadout() const { return Starts.back(); }
    // The index (from 0) of the track that holds lsn; Count() at or past the
    // lead-out, 0 before the first track.
    int IndexAt(lsn_t lsn) const;
    // The lead-out, and anything past it, is track count + 1 at 0:00:00.
    uint32_t ToTmsf(lsn_t lsn) const;
    // The sector of a TMSF position inside a track; -1 when it is off the disc.
    lsn_t FromTmsf(uint32_t tmsf) const;
    // Where a play from lsn stops by itself: the next data track or the end.
    lsn_t AudioEnd(lsn_t lsn) const;
};

// A length in sectors as MSF.
uint32_t CdMsf(int32_t frames);
