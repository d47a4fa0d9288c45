#include "app/flow.h"
#include "match/computer_player.h"
#include "shell/bindings.h"
#include "shell/options.h"
#include "shell/signals.h"
#include "shell/startup.h"

#include <allegro.h>

int main(int argc, char **argv) {
    // Help, the version and a mistyped option are answered before the display or sound is touched.
    Options options = parse_options(argc, argv);
    if (options.action != OptionsAction::Play)
        return report_options(options);
    // The controls' file is read, and complained about, before anything opens.
    set_bindings(load_bindings(options.settings.config_file));
    init_program(options.settings);
    if (options.settings.computer != ComputerLevel::Off)
        play_by_computer(1, options.settings.computer);
    run_flow(game_screens());
    // A stop signal ended the flow as the close button does; the process ends by that signal.
    end_if_stop_signalled();
    return 0;
}
END_OF_MAIN()
