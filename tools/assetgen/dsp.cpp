#include "dsp.h"

#include <cmath>

double sine(double cycles) {
    double p = cycles - std::floor(cycles);
    if (p >= 0.5)
        p -= 1.0;
    double x = 2.0 * PI * p; // [-pi, pi)
    if (x > PI / 2)
        x = PI - x;
    else if (x < -PI / 2)
        x = -PI - x;
    // Taylor series to x^13 on [-pi/2, pi/2]: error below 1e-9, far under one 16-bit step.
    double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 6; ++n) {
        term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

double expo(double x) {
    double k = std::floor(x / LN2 + 0.5);
    double r = x - k * LN2; // |r| <= ln2/2
    double term = 1.0, sum = 1.0;
    for (int n = 1; n <= 14; ++n) {
        term = term * r / n;
        sum += term;
    }
    // Scaling by powers of two is exact.
    for (; k > 0; --k)
        sum *= 2.0;
    for (; k < 0; ++k)
        sum *= 0.5;
    return sum;
}

int16_t quantise(double v) {
    double s = std::floor(v * 32767.0 + 0.5);
    if (s > 32767.0)
        s = 32767.0;
    if (s < -32768.0)
        s = -32768.0;
    return static_cast<int16_t>(s);
}
