// Save as video: the chosen replay written as a video into the player's videos folder (made if
// it is missing), named by when the match ended, with a bar that fills as it writes. Escape or a
// pad's second button stops it and leaves no file. Once written the path shows; what stopped it
// shows instead, in a line or two, and the game goes on. Space or Escape then goes back.
#pragma once

#include "match/replay_shelf.h"
#include "shell/screen.h"

#include <string>

// The replay the screen writes from its next enter; it must outlive the screen's run.
void set_replay_to_save(const KeptReplay *replay);

// Stopped: by Escape, or by drop_unwritten_video.
enum class VideoSaving { Writing, Written, Failed, Stopped };
VideoSaving video_saving();
// Frames written so far, and the video's frames; 0 of 0 before the writing starts.
int video_frames_written();
int video_frames_total();
// The file the video is written to: in the videos folder, under video_file_name.
const std::string &video_path();

// The name of the video of a match that ended at unix_ms, in local time as the list shows it,
// to the second, in a form that sorts and that no file system or shell trips over:
// "pellmarsh-2027-01-02_20-31-07.mp4".
std::string video_file_name(long long unix_ms);

// Stops a video the screen left unwritten (the window closed under it), and removes its file.
void drop_unwritten_video();

extern const Screen save_video_screen;
