// The store's outcomes as words, for test expectations and tool output.
#pragma once

#include "data/store.h"

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an outcome is added.
inline const char* name_of(LoadOutcome outcome) {
    switch (outcome) {
        case LoadOutcome::loaded:
            return "loaded";
        case LoadOutcome::created:
            return "created";
        case LoadOutcome::failed:
            return "failed";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

inline const char* name_of(SaveOutcome outcome) {
    switch (outcome) {
        case SaveOutcome::saved:
            return "saved";
        case SaveOutcome::absent:
            return "absent";
        case SaveOutcome::unchanged:
            return "unchanged";
        case SaveOutcome::failed:
            return "failed";
        case SaveOutcome::unconfirmed:
            return "unconfirmed";
        case SaveOutcome::damaged:
            return "damaged";
    }
    // As for LoadOutcome: a value outside the enumeration still gives a printable word.
    return "?";
}
