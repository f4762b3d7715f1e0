// libFuzzer target: embsetup --import's parsers and checks, in-process, on
// the seven files of a scratch directory.
//
// Input: a header of two bytes, then the document.
//   byte 0  the table (bits 0-2, modulo 8: players, monsters, weapons,
//           armours, classes, bar, options, world) and the format (bit 3:
//           json; the world is always json)
//   byte 1  the files: all zero bytes when 0, else byte i of each file is
//           i * 37 + byte 1 (texts with control bytes, no terminators)
//
// An import that fails must leave every file as it was, and one that saves
// must have its change in the history (status 3 is never right here). One that succeeds
// must give files whose listing, read back by the import in either format,
// changes no byte; and the same document imported again must change no
// byte either (every value it gave now lists as given, or as what the
// import stored for it). A violation traps.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command_line/command_line.h"
#include "commands/import.h"
#include "commands/list.h"
#include "data/records.h"
#include "fuzz/whole_file.h"
#include "tests/support/scratch_directory.h"

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

std::array<std::string, 7> files_now() {
    static Records records;
    std::array<std::string, 7> bytes;
    std::size_t i = 0;
    for (const GameFile& file : load_order(records)) check(read_whole_file(file.name, bytes[i++]));
    return bytes;
}

// The import with its messages and change lines out of the way.
int quiet_import(const ImportRequest& request, std::string_view document) {
    static const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int saved = dup(STDERR_FILENO);
    dup2(null, STDERR_FILENO);
    const int status = import_input(request, document);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto table = static_cast<ListTable>(data[0] & 7);
    const bool json = (data[0] & 8) != 0 || table == ListTable::world;
    const ImportRequest request{table, json ? ListFormat::json : ListFormat::tsv, false, "-"};
    const std::string_view document(reinterpret_cast<const char*>(data + 2), size - 2);

    ScratchDirectory directory("embrith-fuzz", ScratchDirectory::Place::memory);
    directory.enter();
    static Records records;
    for (const GameFile& file : load_order(records)) {
        std::string bytes(file.record.size(), '\0');
        if (data[1] != 0)
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(i * 37 + data[1]);
        write_whole_file(file.name, bytes);
    }
    const std::array<std::string, 7> before = files_now();

    const int status = quiet_import(request, document);
    // 3 is a change saved without its record: the history of the scratch
    // directory is always written, so that is a fault too.
    check(status != 3);
    if (status != 0) {
        check(files_now() == before);
        return 0;
    }
    const std::array<std::string, 7> after = files_now();
    check(quiet_import(request, document) == 0);
    check(files_now() == after);
    for (const ListFormat format : {ListFormat::tsv, ListFormat::json}) {
        if (table == ListTable::world && format == ListFormat::tsv) continue;
        const std::optional<std::string> listing = listing_text({table, format});
        check(listing.has_value());
        check(quiet_import({table, format, false, "-"}, *listing) == 0);
        check(files_now() == after);
    }
    return 0;
}
