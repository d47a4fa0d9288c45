// Sound: the music's volume and the effects', each from 0 (silent) to 10, Left and Right heard
// at once and kept in the configuration file.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

extern EntryList sound_menu_list;

extern const Screen sound_menu_screen;
