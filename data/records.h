// The seven records of the game, each the byte image of one data file, and
// the store table that names their files and open modes.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "data/armour.h"
#include "data/clas.h"
#include "data/configuration.h"
#include "data/converse.h"
#include "data/layout.h"
#include "data/monsters.h"
#include "data/userbase.h"
#include "data/weapon.h"

struct Records {
    Userbase userbase{};
    Configuration configuration{};
    Monsters monsters{};
    Weapon weapon{};
    Armour armour{};
    Converse converse{};
    Clas clas{};
};

enum class OpenMode { read_only, write_only, read_write };

// One row of the store table: a file, its record's bytes and fields, and
// its open modes. The open modes are the ones the game's tools
// have always used; they matter where a file's permissions forbid one of
// them (a read-only converse.dat, opened for writing too, is read but not
// saved).
struct GameFile {
    const char* name;
    std::span<std::byte> record;
    std::span<const FieldArray> fields;  // the record's fields, for the merge at quit
    OpenMode load_mode;
    OpenMode save_mode;
};

template <typename Record>
std::span<std::byte> record_bytes(Record& record) {
    return std::as_writable_bytes(std::span<Record, 1>(&record, 1));
}

// Whether file is the row of the store table of this record.
template <typename Record>
bool is_file_of(const GameFile& file, const Record& record) {
    return static_cast<const void*>(file.record.data()) == &record;
}

inline GameFile users_file(Userbase& r) {
    return {"users.dat", record_bytes(r), fields_of<Userbase>, OpenMode::read_only,
            OpenMode::write_only};
}
inline GameFile config_file(Configuration& r) {
    return {"config.dat", record_bytes(r), fields_of<Configuration>, OpenMode::read_only,
            OpenMode::write_only};
}
inline GameFile monsters_file(Monsters& r) {
    return {"monsters.dat", record_bytes(r), fields_of<Monsters>, OpenMode::read_only,
            OpenMode::write_only};
}
inline GameFile weapons_file(Weapon& r) {
    return {"weapons.dat", record_bytes(r), fields_of<Weapon>, OpenMode::read_only,
            OpenMode::write_only};
}
inline GameFile armour_file(Armour& r) {
    return {"armour.dat", record_bytes(r), fields_of<Armour>, OpenMode::read_only,
            OpenMode::write_only};
}
inline GameFile converse_file(Converse& r) {
    return {"converse.dat", record_bytes(r), fields_of<Converse>, OpenMode::read_write,
            OpenMode::read_write};
}
inline GameFile clas_file(Clas& r) {
    return {"clas.dat", record_bytes(r), fields_of<Clas>, OpenMode::read_only,
            OpenMode::read_write};
}

// The order in which embsetup loads the seven files at start-up, and below
// the order in which it saves them at quit. They differ in armour and
// weapons: this is the game's own order, and it is kept.
inline std::array<GameFile, 7> load_order(Records& r) {
    return {users_file(r.userbase), config_file(r.configuration), monsters_file(r.monsters),
            weapons_file(r.weapon), armour_file(r.armour),        converse_file(r.converse),
            clas_file(r.clas)};
}

inline std::array<GameFile, 7> save_order(Records& r) {
    return {users_file(r.userbase), config_file(r.configuration), monsters_file(r.monsters),
            armour_file(r.armour),  weapons_file(r.weapon),       converse_file(r.converse),
            clas_file(r.clas)};
}
