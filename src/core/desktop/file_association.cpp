// Registering the playlist file type with the desktop.

#include "app/frm_main.h"

void frmMain::RegisterPlaylistType() {}
