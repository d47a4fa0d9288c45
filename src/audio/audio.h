// The game's sound: a fixed table of effects, a fixed table of music tracks, one music player.
#pragma once

#include <aldumb.h>
#include <allegro.h>

enum SoundIndex {
    SND_BLIP = 0,
    SND_SELECT = 1,
    SND_DIE = 2,
    SND_HIT_BOSS = 3,
    SND_LETHAL_EXPLOSION = 4,
    SND_NONLETHAL_HIT = 5,
    SND_TARGET = 6,
    SND_BIG_BANG = 7,
    SND_BIG_BANG2 = 8,
    SND_LASER = 9,
    // Slot 10 has no file and stays empty.
    SND_TARGET_ON = 11,
    SOUND_SLOTS = 12,
};

enum MusicIndex {
    MUS_BOSS1 = 0,
    MUS_BOSS2 = 1,
    MUS_BOSS3 = 2,
    MUS_BOSS4 = 3,
    MUS_BOSS4_AGAIN = 4,
    MUS_CALM = 5,
    MUS_FINISH_JINGLE = 6,
    MUS_LEVEL1 = 7,
    MUS_LEVEL2 = 8,
    MUS_LEVEL3 = 9,
    MUS_LEVEL4 = 10,
    MUS_LEVEL5 = 11,
    MUS_SELECT_STAGE = 12,
    MUS_STORY = 13,
    MUS_TITLE = 14,
    MUSIC_SLOTS = 15,
};

// File of each slot, relative to the working directory; nullptr for the empty sample slot.
extern const char *const SOUND_FILES[SOUND_SLOTS];
extern const char *const MUSIC_FILES[MUSIC_SLOTS];

extern SAMPLE *sample_table[SOUND_SLOTS];
extern DUH *music_table[MUSIC_SLOTS];
extern AL_DUH_PLAYER *current_music;

// Installs sound on the card (Allegro's driver id, or DIGI_AUTODETECT for the library's choice),
// reporting once if it cannot, and lines up every sample and module for loading, which
// load_next_asset then does a file at a time and finish_loading all at once. Loading stops early,
// leaving the rest of the tables empty, once stop (if given) returns true.
void start_sound(bool (*stop)() = nullptr, int card = DIGI_AUTODETECT);
// Loads the next file start_sound lined up; false when none is left.
bool load_next_asset();
// Loads every file still lined up. play_music and play_sound call it first, so that no screen
// ever plays from a table half loaded.
void finish_loading();
// start_sound, then finish_loading.
void load_assets(bool (*stop)() = nullptr, int card = DIGI_AUTODETECT);

// Restarts music_table[index] from its beginning, replacing whatever was playing.
void play_music(int index);
void stop_music();

// While quiet (the window has lost the focus) the playing track stands still, and one started
// meanwhile waits silent, until the music is let go on where it stood.
void quiet_music(bool quiet);

// Starts the track unless it is the one playing already, which plays on where it is: a screen
// reached from another that plays it keeps the tune going.
void keep_music(int index);

// Starts sample_table[index] once; freq is in thousandths of its own rate (1000 = as recorded).
void play_sound(int index, int freq);

// The player's volumes, from 0 (silent) to VOLUME_LEVELS; VOLUME_DEFAULT plays the music and the
// effects at the levels of src/audio/sound_path.h. The music's takes effect on the playing track
// at once, the effects' on every sound from the next one on.
constexpr int VOLUME_LEVELS = 10;
constexpr int VOLUME_DEFAULT = 5;
void set_music_volume(int level);
void set_effects_volume(int level);
int music_volume();
int effects_volume();

// Renders the next stretch of the playing track; the screen loop calls it once per pass.
void feed_music();

// While a capture is set, the music and the effects the game asks for go to it instead of the
// card, and nothing of them is heard: a video export hears the match it writes while the player
// hears the menu. nullptr goes back to the card.
class AudioCapture {
  public:
    virtual void play_music(int index) = 0;
    virtual void stop_music() = 0;
    virtual void play_sound(int index, int freq) = 0;

  protected:
    ~AudioCapture() = default;
};
void capture_audio(AudioCapture *capture);

// What a level gives the music player and play_sample: in proportion, 0 silent.
float music_player_volume(int level);
int sample_volume(int level);

// A seam for tests: every audio request is reported to the listener, if one is set; a change of
// the music's volume with the level as its index.
enum class AudioCall { PlayMusic, StopMusic, PlaySound, FeedMusic, QuietMusic, MusicVolume };
using AudioListener = void (*)(AudioCall call, int index, int freq);
void set_audio_listener(AudioListener listener);
