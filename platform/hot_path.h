#pragma once
// Marks the functions that every load of a configuration file runs. The
// compiler keeps them together in the program's code, so that a fresh
// process, which loads its settings first, maps them with a few page faults
// instead of one for each place they would otherwise be scattered over.

#if defined(__GNUC__)
#define QUORVIK_HOT_PATH __attribute__((hot))
#else
#define QUORVIK_HOT_PATH
#endif

// Marks a small search that the hot code runs at every step: inlined at
// each use even where the compiler would weigh the growth against it, so
// that its constants fold into the caller's loop.
#if defined(__GNUC__)
#define QUORVIK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define QUORVIK_ALWAYS_INLINE inline
#endif
