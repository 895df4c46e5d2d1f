// The entry points of the on-demand sound module.

#include "sound_module.h"

#include "mci_cdda_gst.h"
#include "media_player_gst.h"

extern "C" Q_DECL_EXPORT MediaPlayer *cantorix_make_media_player()
{
    return new MediaPlayerGst;
}

extern "C" Q_DECL_EXPORT MciDevice *cantorix_make_cd_drive(const QString *source)
{
    return new MciCddaGst(*source);
}
