// Prints the layout that the n-th match of a run is dealt, worked out here on its own from the
// standard library's unseeded rand(), so that the end-to-end tests can tell where the game must
// draw its goals and who must win a match nobody touches.
//
//   pellmarsh_e2e_layout N   ->  goal P X Y (two lines), ball I X Y (twenty), score S1 S2,
//                                verdict p1|p2|draw
#include <cstdio>
#include <cstdlib>

namespace {

struct Point {
    float x;
    float y;
};

double squared_distance(const Point &a, const Point &b) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return dx * dx + dy * dy;
}

} // namespace

int main(int argc, char **argv) {
    const int match = argc == 2 ? std::atoi(argv[1]) : 0;
    if (match < 1) {
        std::fprintf(stderr, "usage: %s MATCH (1 for the first match of a run)\n", argv[0]);
        return 2;
    }
    Point goals[2];
    Point balls[20];
    for (int m = 1; m <= match; ++m) {
        for (Point &g : goals) {
            g.x = static_cast<float>(std::rand() % 209 + 55.5);
            g.y = static_cast<float>(std::rand() % 129 + 55.5);
        }
        for (Point &b : balls) {
            b.x = static_cast<float>(std::rand() % 290 + 10);
            b.y = static_cast<float>(std::rand() % 210 + 10);
        }
    }
    int score[2] = {0, 0};
    for (const Point &b : balls)
        for (int p = 0; p < 2; ++p)
            if (squared_distance(goals[p], b) < 37.0 * 37.0)
                ++score[p];
    for (int p = 0; p < 2; ++p)
        std::printf("goal %d %.1f %.1f\n", p, goals[p].x, goals[p].y);
    for (int i = 0; i < 20; ++i)
        std::printf("ball %d %.1f %.1f\n", i, balls[i].x, balls[i].y);
    std::printf("score %d %d\n", score[0], score[1]);
    std::printf("verdict %s\n", score[0] > score[1] ? "p1" : score[1] > score[0] ? "p2" : "draw");
    return 0;
}
