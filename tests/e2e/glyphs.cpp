// Prints how the library's built-in font draws each character given, so that a test can read text
// off a grab of the screen: one line per character, the character and then its 8 rows of 8
// pixels, row after row, 1 where the glyph is drawn and 0 where it is not.
//   pellmarsh_e2e_glyphs 0123456789
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CHARACTERS\n", argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    set_color_depth(32);
    BITMAP *cell = create_bitmap(8, 8);
    const int ink = makecol(255, 255, 255);
    for (const char *c = argv[1]; *c; ++c) {
        clear_to_color(cell, 0);
        const char text[2] = {*c, '\0'};
        textout_ex(cell, font, text, 0, 0, ink, -1);
        std::printf("%c ", *c);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                std::putchar(getpixel(cell, x, y) == ink ? '1' : '0');
        std::putchar('\n');
    }
    destroy_bitmap(cell);
    return 0;
}
