#include "app/export_command.h"
#include "app/flow.h"
#include "app/online.h"
#include "app/online_lobby.h"
#include "app/online_menus.h"
#include "match/computer_seat.h"
#include "match/replay.h"
#include "match/replay_files.h"
#include "shell/config_file.h"
#include "shell/controls.h"
#include "shell/in_effect.h"
#include "shell/options.h"
#include "shell/signals.h"
#include "shell/startup.h"
#include "shell/xdg.h"

#include <allegro.h>

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char **argv) {
    // Help, the version and a mistyped option are answered before the display or sound is touched.
    Options options = parse_options(argc, argv);
    // Online play may take its lobby from the configuration file, read early for it; a room code
    // that is no code, or one with no lobby to ask, is named as the other slips are.
    std::optional<Config> config;
    if (options.action == OptionsAction::Play && options.settings.online != OnlineRole::Off) {
        config = load_config(options.settings.config_file);
        const std::string slip = settle_lobby(options.settings, config->online);
        if (!slip.empty()) {
            options.action = OptionsAction::Fail;
            options.error = slip;
        }
    }
    if (options.action != OptionsAction::Play)
        return report_options(options);
    const Settings &settings = options.settings;
    // A replay that will not do is named before any window opens.
    Replay replay;
    std::string error;
    if (!settings.replay_file.empty() && !read_replay_file(settings.replay_file, replay, error)) {
        std::fprintf(stderr, "pellmarsh: %s\n", error.c_str());
        return 1;
    }
    if (!settings.export_file.empty())
        return run_export(settings, replay);
    if (settings.check) {
        std::string line;
        const bool same = check_replay(replay, line);
        std::printf("%s\n", line.c_str());
        return same ? 0 : 1;
    }
    if (!settings.record_dir.empty()) {
        if (!make_folders(settings.record_dir, error)) {
            std::fprintf(stderr, "pellmarsh: cannot record in %s\n", error.c_str());
            return 1;
        }
        set_record_folder(settings.record_dir);
    }
    // The other machine is reached, or named as unreachable, before any window opens.
    if (settings.online != OnlineRole::Off) {
        if (const int status = open_online(settings))
            return status;
    }
    // The configuration file is read, and complained about, before anything opens; what the
    // command line chose wins over it for this run.
    if (!config)
        config = load_config(settings.config_file);
    set_bindings(config->bindings);
    use_preferences(config->preferences);
    init_program(settings_with(settings, config->preferences));
    int status = 0;
    if (settings.online != OnlineRole::Off) {
        status = run_online_flow(game_screens());
    } else if (!settings.replay_file.empty()) {
        run_replay(replay, game_screens());
    } else {
        if (settings.computer != ComputerLevel::Off)
            play_by_computer(1, settings.computer);
        offer_online(settings, config->online);
        run_flow(game_screens());
    }
    // A stop signal ended the flow as the close button does; the process ends by that signal.
    end_if_stop_signalled();
    return status;
}
END_OF_MAIN()
