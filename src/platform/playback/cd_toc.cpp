#include "cd_toc.h"

#include <algorithm>

namespace {

constexpr int32_t kFramesPerSecond = CDIO_CD_FRAMES_PER_SEC;
constexpr int32_t kFramesPerMinute = 60 * kFramesPerSecond;

} // namespace

bool CdToc::Read(CdIo_t *cdio, CdToc &toc)
{
    if (!cdio)
        return false;
    const track_t count = cdio_get_num_tracks(cdio);
    const track_t first = cdio_get_first_track_num(cdio);
    if (count == CDIO_INVALID_TRACK || count == 0 || first == CDIO_INVALID_TRACK)
        return false;
    toc.FirstTrack = first;
    for (int i = 0; i < count; ++i) {
        const track_t track = track_t(first + i);
        toc.Starts.push_back(cdio_get_track_lsn(cdio, track));
        toc.Audio.push_back(cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO);
    }
    toc.Starts.push_back(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK));
    return std::none_of(toc.Starts.begin(), toc.Starts.end(),
                        [](lsn_t start) { return start == CDIO_INVALID_LSN; });
}

int CdToc::IndexAt(lsn_t lsn) const
{
    int index = 0;
    while (index < Count() && lsn >= Starts[size_t(index) + 1])
        ++index;
    return index;
}

uint32_t CdToc::ToTmsf(lsn_t lsn) const
{
    const int index = IndexAt(lsn);
    if (index == Count())
        return uint32_t(FirstTrack + Count());
    const int32_t within = std::max<int32_t>(0, lsn - Starts[size_t(index)]);
    return uint32_t(FirstTrack + index) | uint32_t(within / kFramesPerMinute) << 8 |
           uint32_t(within / kFramesPerSecond % 60) << 16 |
           uint32_t(within % kFramesPerSecond) << 24;
}

lsn_t CdToc::FromTmsf(uint32_t tmsf) const
{
    const int index = int(tmsf & 0xFF) - FirstTrack;
    if (index < 0 || index >= Count())
        return -1;
    const lsn_t lsn = Starts[size_t(index)] + lsn_t((tmsf >> 8) & 0xFF) * kFramesPerMinute +
                      lsn_t((tmsf >> 16) & 0xFF) * kFramesPerSecond + lsn_t((tmsf >> 24) & 0xFF);
    return lsn < Starts[size_t(index) + 1] ? lsn : -1;
}

lsn_t CdToc::AudioEnd(lsn_t lsn) const
{
    for (int i = 0; i < Count(); ++i) {
        if (!Audio[size_t(i)] && Starts[size_t(i)] > lsn)
            return Starts[size_t(i)];
    }
    return Leadout();
}

uint32_t CdMsf(int32_t frames)
{
    return uint32_t(frames / kFramesPerMinute) | uint32_t(frames / kFramesPerSecond % 60) << 8 |
           uint32_t(frames % kFramesPerSecond) << 16;
}
