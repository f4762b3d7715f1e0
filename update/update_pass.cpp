/*
 * Folds two amounts per slot into player_att; since both are zeroed afterwards, a second pass over
 * the record changes nothing.
 */
#include "update/update_pass.h"

#include <cstdint>

void update_pass(Userbase& userbase) {
    for (int s = 0; s < player_slots; ++s) {
        const auto sum = static_cast<std::uint16_t>(
            userbase.player_att[s] + userbase.player_addatt[s] + userbase.player_startatt[s]);
        userbase.player_att[s] = static_cast<std::int16_t>(sum);
        userbase.player_addatt[s] = 0;
        userbase.player_startatt[s] = 0;
    }
}
