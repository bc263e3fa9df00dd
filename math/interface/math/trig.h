// Sine, cosine and arc tangent with the same bits on every platform.
//
// The C library's versions differ between processors in their last bit (glibc
// even picks fused multiply-add variants by processor on x86-64), and the
// effects truncate coordinates computed from them, so one last bit can move a
// pixel. These use only IEEE double arithmetic rounded to nearest, and give
// the same doubles on x86-64, aarch64 and 32-bit ARM alike.
//
// Sin and Cos reduce any finite argument by pi/2 to more than 100 bits, and
// sum their series to about 106 bits: the result is the double nearest the
// exact value, unless that value lies within about 2^-100 of the halfway point
// between two doubles. Atan2 is within 2^-60 of the exact value, relative to
// it, so it is the nearest double but for about one case in a hundred, where
// it is the other neighbour. Special values (zeros, infinities, NaN) give what
// the C library's functions give.
#pragma once

namespace bmpfx::math {

double Sin(double x);
double Cos(double x);
// The angle of the point (x, y) from the positive x axis, in -pi .. pi.
double Atan2(double y, double x);

}  // namespace bmpfx::math
