#pragma once
// The fuzz targets' invariant check: a broken invariant aborts, which
// libFuzzer reports as a finding, with the input that broke it.

#include <cstdio>
#include <cstdlib>

inline void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
