// The floating-point evaluation every result of orvadel rests on: each double operation
// rounded once, as IEEE 754 defines it, in the order the source writes it, NaN and
// infinities kept, signed zeros kept.  The build asks for it (-ffp-contract=off and the
// compiler's precise model); this header stops a compilation whose mode breaks it, so
// that flags added to CMAKE_CXX_FLAGS or by a consumer cannot change the results without
// a word.
#pragma once

#include <cfloat>

#if defined(__FAST_MATH__)
#error \
    "orvadel must not be compiled with fast math (-ffast-math, -Ofast): it reorders and contracts double operations and assumes no NaN, which moves the Sun and the Moon by kilometres"
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__ != 0
#error \
    "orvadel must not be compiled with -ffinite-math-only: NaN inputs must give NaN outputs, and the checks of the inputs rely on comparisons with NaN and infinities"
#elif defined(__ASSOCIATIVE_MATH__) || defined(__RECIPROCAL_MATH__) || defined(__NO_SIGNED_ZEROS__)
#error \
    "orvadel must not be compiled with unsafe math (-funsafe-math-optimizations, -fassociative-math, -freciprocal-math, -fno-signed-zeros): the results depend on every double operation being rounded as written"
#elif !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "orvadel must be compiled with FLT_EVAL_METHOD 0 (each double operation rounded to double, as SSE2 does): this mode keeps intermediate results in a wider format (x87: use -mfpmath=sse)"
#endif
