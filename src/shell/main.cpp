/*
 * Sets the program up, then runs its screens until the flow returns.
 */
#include "shell/flow.h"
#include "shell/startup.h"

#include <allegro.h>

int main() {
    init_program();
    run_flow(game_screens());
    return 0;
}
END_OF_MAIN()
