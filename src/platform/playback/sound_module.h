#pragma once
// The sound engine (GStreamer and libcdio: files, and CD tracks by digital
// extraction) as the on-demand module "cantorix-sound" (see
// on_demand_module.h). A start loads neither library; the first file or CD
// track played does.

#include "services/mci_device.h"
#include "services/media_player.h"

#include <QString>

namespace SoundModule {

inline constexpr char ModuleName[] = "cantorix-sound";
inline constexpr char MakePlayerSymbol[] = "cantorix_make_media_player";
inline constexpr char MakeCdDriveSymbol[] = "cantorix_make_cd_drive";

// A new media player (MediaPlayerGst); the caller owns it.
using MakePlayerFunction = MediaPlayer *(*)();
// A new CD device reading the drive or disc image *source (empty: libcdio's
// default drive; MciCddaGst); the caller owns it.
using MakeCdDriveFunction = MciDevice *(*)(const QString *source);

} // namespace SoundModule
