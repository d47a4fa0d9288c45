#include "screens/save_video.h"

#include "audio/audio.h"
#include "match/replay_export.h"
#include "screens/entry_list.h"
#include "screens/fit_text.h"
#include "screens/replays_menu.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/options.h"
#include "shell/palette.h"
#include "shell/xdg.h"

#include <chrono>
#include <memory>

namespace {

// Each tick writes frames until this much of it is spent, one at least: the game keeps its pace
// on any machine, and a fast one writes many frames a tick.
constexpr auto WRITE_BUDGET = std::chrono::milliseconds(8);
// A videos folder made here is made as a file manager makes one: the player's, seen by all.
constexpr mode_t VIDEOS_FOLDER_MODE = 0755;

constexpr int LINE_Y = 36;
constexpr int BAR_X = 60;
constexpr int BAR_Y = 70;
constexpr int BAR_W = FIELD_W - 2 * BAR_X;
constexpr int BAR_H = 12;
constexpr int TEXT_Y = 96;
constexpr int FOOT_Y = 216;

const KeptReplay *to_save = nullptr;
std::unique_ptr<ReplayExport> writing;
VideoSaving saving = VideoSaving::Failed;
int written = 0;
int total = 0;
std::string path;
std::vector<std::string> lines;
std::string replay_line_shown;
// Empty: Space or Escape once the writing is over; read_list gives its latches and sounds.
EntryList keys;
bool done = false;

// An error names a place, then why: "PLACE: why". The place is the video's folder, or the one
// above it that could not be made.
void failed(const std::string &error) {
    writing.reset();
    saving = VideoSaving::Failed;
    const size_t colon = error.find(": ");
    std::string place = colon == std::string::npos ? "" : error.substr(0, colon);
    std::string why = colon == std::string::npos ? error : error.substr(colon + 2);
    if (place == path)
        place = path.substr(0, path.rfind('/'));
    const std::string said_before = "cannot write: ";
    if (why.rfind(said_before, 0) == 0)
        why = why.substr(said_before.size());
    const std::string lead = "cannot save in ";
    lines = {place.empty() ? "cannot save the video:"
                           : lead + fitted_path(place, LINE_CHARS - lead.size() - 1) + ":",
             why};
}

void start() {
    const std::string folder = user_videos_folder();
    path = folder + "/" + video_file_name(to_save->unix_ms);
    std::string error;
    if (folder.empty())
        return failed("no home folder to save the video in");
    if (!make_folders(folder, error, VIDEOS_FOLDER_MODE))
        return failed(error);
    writing = std::make_unique<ReplayExport>();
    if (!writing->open(to_save->replay, path, SCALE_DEFAULT, error))
        return failed(error);
    saving = VideoSaving::Writing;
    total = writing->frames_total();
}

void write_some() {
    std::string error;
    const auto until = std::chrono::steady_clock::now() + WRITE_BUDGET;
    do {
        if (!writing->advance(1, error))
            return failed(error);
        written = writing->frames_done();
    } while (written < total && std::chrono::steady_clock::now() < until);
    if (written < total)
        return;
    if (!writing->finish(error))
        return failed(error);
    writing.reset();
    saving = VideoSaving::Written;
    const size_t slash = path.rfind('/');
    lines = {"the video is saved as", fitted_path(path.substr(0, slash + 1), LINE_CHARS),
             fitted_path(path.substr(slash + 1), LINE_CHARS)};
}

void enter() {
    keep_music(MUS_CALM);
    done = false;
    written = total = 0;
    lines.clear();
    drop_unwritten_video();
    replay_line_shown = replay_line(*to_save);
    enter_list(keys, 0, 0);
    start();
}

bool is_done() {
    return done;
}

void update() {
    if (saving == VideoSaving::Writing) {
        // Dropped unfinished, the video leaves no file.
        if (pressed_afresh(esc_was_down, menu_back_held())) {
            drop_unwritten_video();
            done = true;
            return;
        }
        // Space means nothing meanwhile; held as the writing ends, it waits to be let go.
        keys.select_latch = menu_choose_held();
        write_some();
        return;
    }
    const ListInput in = read_list(keys);
    done = in.back || in.chosen;
}

void draw_bar() {
    rect(back_buffer, BAR_X, BAR_Y, BAR_X + BAR_W - 1, BAR_Y + BAR_H - 1, col_white);
    const int inside = BAR_W - 4;
    const int filled =
        total > 0 ? static_cast<int>(static_cast<long long>(inside) * written / total) : 0;
    if (filled > 0)
        rectfill(back_buffer, BAR_X + 2, BAR_Y + 2, BAR_X + 1 + filled, BAR_Y + BAR_H - 3,
                 col_white);
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Save as video");
    draw_note_line(replay_line_shown, LINE_Y);
    switch (saving) {
    case VideoSaving::Writing:
        draw_bar();
        draw_notes({"writing the video: " + std::to_string(100 * written / total) + "%"}, TEXT_Y);
        draw_note_line("Esc: stop, and keep no file", FOOT_Y);
        break;
    case VideoSaving::Written:
        draw_bar();
        draw_notes(lines, TEXT_Y);
        draw_note_line("Space or Esc: back", FOOT_Y);
        break;
    case VideoSaving::Failed:
        draw_notes(lines, BAR_Y);
        draw_note_line("Space or Esc: back", FOOT_Y);
        break;
    case VideoSaving::Stopped:
        break;
    }
}

} // namespace

void set_replay_to_save(const KeptReplay *replay) {
    to_save = replay;
}

VideoSaving video_saving() {
    return saving;
}

int video_frames_written() {
    return written;
}

int video_frames_total() {
    return total;
}

const std::string &video_path() {
    return path;
}

std::string video_file_name(long long unix_ms) {
    return local_time_text(unix_ms, "pellmarsh-%Y-%m-%d_%H-%M-%S.mp4");
}

void drop_unwritten_video() {
    if (!writing)
        return;
    writing.reset();
    saving = VideoSaving::Stopped;
}

const Screen save_video_screen = {enter, is_done, update, draw};
