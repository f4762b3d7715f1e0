/*
 * Sets just the settings that start at something other than zero; the other fields keep what the
 * caller's record already holds.
 */
#include "data/configuration.h"

#include "data/text_field.h"

#ifndef EMBRITH_NEW_PASSWORD
#error "EMBRITH_NEW_PASSWORD is set by the build"
#endif

void set_new_configuration_defaults(Configuration& configuration) {
    set_field_text(configuration.sysname, "Sample SysOp");
    set_field_text(configuration.bbsname, "Sample BBS");
    set_field_text(configuration.secword, EMBRITH_NEW_PASSWORD);
    configuration.ftsday = 15;
    configuration.maxpotions = 250;
}
