/*
 * Builds the message from the caller's text unchanged and the field's own limits.
 */
#include "data/out_of_range.h"

std::string out_of_range(std::string_view number, const FieldArray& field) {
    return std::string(number) + " is out of range (" + std::to_string(field.lowest()) + " to " +
           std::to_string(field.highest()) + ")";
}
