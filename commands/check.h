// embsetup --check: what in the game files the game cannot take as it
// stands, one line each on standard output. The files are opened read-only
// and nothing is created, as for --list.
#pragma once

// Reads the seven files under the game directory's shared lock and prints
// each finding as "NAME: VALUE: REASON". Returns 0 when there is none, 1
// when there is one or more, or when a file could not be read (nothing is
// printed then; standard error names the file and the reason). Standard
// output is left open for the caller to close.
int run_check();
