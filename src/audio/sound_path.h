// How the game plays its sound, said once: src/audio/audio.cpp plays by these, and the offline
// mix in tools/mix renders by them, so what the asset tests measure is what the player hears.
#pragma once

// Music is cheap on purpose: one channel at 4 kHz, quiet under the effects, rendered a buffer
// at a time.
constexpr int MUSIC_RATE = 4000;
constexpr int MUSIC_CHANNELS = 1;
constexpr float MUSIC_VOLUME = 0.2f;
constexpr int MUSIC_BUFFER_SAMPLES = 4096;

// Every effect plays at one volume, in the middle.
constexpr int SOUND_VOLUME = 128;
constexpr int SOUND_PAN = 128;

// Allegro's cheapest mixer: no interpolation, the top 8 bits of each sample.
constexpr int MIXER_QUALITY = 0;
