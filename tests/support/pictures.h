#pragma once
// Pictures the tests and benchmarks make, and how they compare them.

#include <QImage>
#include <QRegion>

namespace pryx::test {

class StandIn;

// A smoothly coloured stretch of the Mandelbrot set's boundary, as a screen
// full of fine detail: it packs poorly and keeps deflate busy. `depth`
// iterations at the most a pixel; rows computed on every core.
QImage fractal(int w, int h, int depth = 400);

// Pixels whose colour (alpha aside) differs between two pictures of one
// size, other than in `allowed`; -1 for pictures of different sizes.
long differingPixels(const QImage &a, const QImage &b, const QRegion &allowed = QRegion());

// The PNG picture of the first PUT the stand-in received after its first
// `before` requests, in RGB32; null when none came within the time. The
// event loop runs meanwhile.
QImage uploadedPicture(const StandIn &standIn, int before, int timeoutMs);

} // namespace pryx::test
