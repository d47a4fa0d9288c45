/*
 * Enters the intro screen and draws it once, without ticks, then probes back_buffer's pixels.
 */
#include "support.h"

#include "screens/intro.h"

TEST_F(GameTest, IntroCardShowsItsGreyLineOnBlack) {
    intro_screen.enter();
    intro_screen.draw();
    EXPECT_EQ(pixel(0, 0), col_black);
    EXPECT_TRUE(any_pixel(4, 50, 4 + 17 * 8, 57, makecol(GREY_DIM, GREY_DIM, GREY_DIM)));
}
