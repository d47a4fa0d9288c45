/*
 * Plays the effects and the music through Allegro and DUMB, out of two tables filled a file at a
 * time. start_sound resets the load counter, load_next_asset moves it on, and play_music and
 * play_sound load what is left before they touch a table. A request to play or stop is told to the
 * listener first, then goes to the capture if one is set, and otherwise reaches the card. The
 * volumes and the quiet flag are kept here, so that whatever starts later takes them up.
 */
#include "audio/audio.h"

#include "audio/sound_path.h"

#include <cstdlib>

const char *const SOUND_FILES[SOUND_SLOTS] = {
    "wav/blip.wav",
    "wav/select.wav",
    "wav/die.wav",
    "wav/hitboss.wav",
    "wav/lethalexplosion.wav",
    "wav/nonlethalhit.wav",
    "wav/target.wav",
    "wav/bigbang.wav",
    "wav/bigbang2.wav",
    "wav/laser.wav",
    nullptr,
    "wav/targeton.wav",
};

const char *const MUSIC_FILES[MUSIC_SLOTS] = {
    "xm/KESTREMboss1.xm",        "xm/KESTREMboss2.xm",  "xm/KESTREMboss3.xm",
    "xm/KESTREMboss4.xm",        "xm/KESTREMboss4.xm",  "xm/KESTREMcalm.xm",
    "xm/KESTREMfinishjingle.xm", "xm/KESTREMlevel1.xm", "xm/KESTREMlevel2.xm",
    "xm/KESTREMlevel3.xm",       "xm/KESTREMlevel4.xm", "xm/KESTREMlevel5.xm",
    "xm/KESTREMselectstage.xm",  "xm/KESTREMstory.xm",  "xm/KESTREMtitle.xm",
};

SAMPLE *sample_table[SOUND_SLOTS];
DUH *music_table[MUSIC_SLOTS];
AL_DUH_PLAYER *current_music = nullptr;

static AudioListener listener = nullptr;
static AudioCapture *capture = nullptr;
static bool music_quiet = false;
// The track current_music plays, -1 for none.
static int music_playing = -1;
static int music_level = VOLUME_DEFAULT;
static int effects_level = VOLUME_DEFAULT;

void set_audio_listener(AudioListener l) {
    listener = l;
}

void capture_audio(AudioCapture *c) {
    capture = c;
}

static void report(AudioCall call, int index = -1, int freq = 0) {
    if (listener)
        listener(call, index, freq);
}

namespace {

// The files in the order they load: every sample slot, then every music slot.
constexpr int LOAD_STEPS = SOUND_SLOTS + MUSIC_SLOTS;
// The next step to load; LOAD_STEPS when nothing is lined up.
int next_load = LOAD_STEPS;
bool (*stop_loading)() = nullptr;

} // namespace

// A stop that already says yes ends it before the card is installed: no file is lined up and both
// tables stay as they were.
void start_sound(bool (*stop)(), int card) {
    stop_loading = stop;
    next_load = 0;
    if (stop && stop()) {
        next_load = LOAD_STEPS;
        return;
    }
    if (install_sound(card, MIDI_NONE, nullptr) != 0)
        allegro_message("Error initialising sound system\n%s\n", allegro_error);
    std::atexit(dumb_exit);
    set_mixer_quality(MIXER_QUALITY);
    dumb_register_stdfiles();
}

bool load_next_asset() {
    // Asked between files: on a slow disk the whole table takes long enough to matter.
    if (next_load < LOAD_STEPS && stop_loading && stop_loading())
        next_load = LOAD_STEPS;
    // A sample slot with no file is passed over.
    while (next_load < SOUND_SLOTS && !SOUND_FILES[next_load])
        ++next_load;
    if (next_load >= LOAD_STEPS)
        return false;
    // Steps run through both tables: with 12 sample slots, step 12 is the first track,
    // music_table[0].
    const int step = next_load++;
    if (step < SOUND_SLOTS)
        sample_table[step] = load_sample(SOUND_FILES[step]);
    else
        // Each slot gets its own copy, even where two slots name one file.
        music_table[step - SOUND_SLOTS] = dumb_load_xm_quick(MUSIC_FILES[step - SOUND_SLOTS]);
    return true;
}

void finish_loading() {
    while (load_next_asset()) {
    }
}

void load_assets(bool (*stop)(), int card) {
    start_sound(stop, card);
    finish_loading();
}

void stop_music() {
    report(AudioCall::StopMusic);
    // The capture has a track of its own; the card's current_music and music_playing stay as they
    // are.
    if (capture) {
        capture->stop_music();
        return;
    }
    if (current_music) {
        al_stop_duh(current_music);
        current_music = nullptr;
    }
    // Forgotten, so that after a stop keep_music starts even the same track again.
    music_playing = -1;
}

void play_music(int index) {
    report(AudioCall::PlayMusic, index);
    finish_loading();
    if (capture) {
        capture->play_music(index);
        return;
    }
    // Ends the old player before its pointer is overwritten; the listener hears this StopMusic
    // after the PlayMusic.
    stop_music();
    current_music =
        al_start_duh(music_table[index], MUSIC_CHANNELS, 0, music_player_volume(music_level),
                     MUSIC_BUFFER_SAMPLES, MUSIC_RATE);
    music_playing = index;
    // quiet_music does nothing when the flag is unchanged, so a track started while quiet has to
    // be paused here.
    if (music_quiet && current_music)
        al_pause_duh(current_music);
}

void keep_music(int index) {
    if (index != music_playing)
        play_music(index);
}

void quiet_music(bool quiet) {
    if (quiet == music_quiet)
        return;
    report(AudioCall::QuietMusic, quiet);
    music_quiet = quiet;
    if (current_music)
        (quiet ? al_pause_duh : al_resume_duh)(current_music);
}

void play_sound(int index, int freq) {
    report(AudioCall::PlaySound, index, freq);
    finish_loading();
    if (capture) {
        capture->play_sound(index, freq);
        return;
    }
    // A sample that failed to load (or the slot with no file) is simply not heard.
    if (sample_table[index])
        play_sample(sample_table[index], sample_volume(effects_level), SOUND_PAN, freq, 0);
}

// The default level gives MUSIC_VOLUME itself, 0.2, and level 10 twice that.
float music_player_volume(int level) {
    return MUSIC_VOLUME * static_cast<float>(level) / VOLUME_DEFAULT;
}

// Allegro's sample volumes stop at 255.
int sample_volume(int level) {
    // Half the divisor is added to round to the nearest: level 1 gives 130 / 5 = 26, level 5 gives
    // 128, and level 10 gives 256, cut to 255.
    const int volume = (SOUND_VOLUME * level + VOLUME_DEFAULT / 2) / VOLUME_DEFAULT;
    return volume < 255 ? volume : 255;
}

void set_music_volume(int level) {
    report(AudioCall::MusicVolume, level);
    music_level = level;
    if (current_music)
        al_duh_set_volume(current_music, music_player_volume(level));
}

// play_sound reads the level as it starts a sample, so one already sounding keeps the volume it
// began with.
void set_effects_volume(int level) {
    effects_level = level;
}

int music_volume() {
    return music_level;
}

int effects_volume() {
    return effects_level;
}

// Goes to the card's track even while a capture is set.
void feed_music() {
    report(AudioCall::FeedMusic);
    al_poll_duh(current_music);
}
