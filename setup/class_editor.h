// The class editor: one of the five character classes at a time.
#pragma once

#include "console/console.h"
#include "data/clas.h"

// Runs the editor from class 0 until R or r.
void class_editor(Console& console, Clas& clas);
