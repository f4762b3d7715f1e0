#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

embsetup seeds are real sessions: seven file parts and a key script, in the
input format that fuzz/embsetup_fuzz.cpp describes. embupdat seeds are
users.dat images with the edge cases of the update pass. key_decoder seeds
are a mode byte and terminal bytes or a token program, as
fuzz/key_decoder_fuzz.cpp describes. merge seeds are a file, the disk file's
length and edits of the loaded, session and disk images, as
fuzz/merge_fuzz.cpp describes. import seeds are a table and format byte, a
byte for the files and a document, as fuzz/import_fuzz.cpp describes.
printable seeds are texts that a message may quote, any bytes.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
SEPARATOR = b"@@@@"
ENTER = b"\r"
END_OF_INPUT = b"\xff\x20"
SIGHUP = b"\xff\x30"
SIGTERM = b"\xff\x40"
ARROW_UP = b"\xff\x00"
FUNCTION_1 = b"\xff\x0e"
ARROW_LEFT = b"\xff\x02"
ESCAPE = b"\x1b"


def paste(text):
    assert len(text) < 16
    return bytes([0xFF, 0x50 + len(text)]) + text


def alt(key):
    return b"\xff\x60" + key

MISSING = b""


def exact(data):
    return b"\x01" + data


def zero_padded(data, long_file=False):
    return bytes([2 | (4 if long_file else 0)]) + data


def repeated(pattern, long_file=False):
    return bytes([3 | (4 if long_file else 0)]) + pattern


def session(files, keys):
    assert len(files) == 7
    return SEPARATOR.join(files + [keys])


def entry(key, line):
    return key + line + ENTER


ARMOUR = b"A" + entry(b"1", b"Chainmail") + entry(b"2", b"12") + entry(b"3", b"150") + \
    b">.<,x" + entry(b"3", b"-1") + b"R"
BAR = b"B" + entry(b"1", b"Hello there") + entry(b"2", b"5") + b">" + entry(b"2", b"300") + \
    b".r"
CLASS = b"C" + entry(b"1", b"Fighter") + b"".join(
    entry(str(k).encode(), str(k * 3 - 10).encode()) for k in range(2, 10)) + b">>>>>R"
GENERAL = b"G" + entry(b"1", b"My SysOp") + entry(b"2", b"My BBS") + entry(b"4", b"20") + \
    entry(b"5", b"-1") + entry(b"6", b"secret") + b"7Y7y8r"
MONSTER = b"M" + entry(b"1", b"Goblin") + entry(b"2", b"3") + entry(b"3", b"4") + \
    entry(b"4", b"  40000") + entry(b"5", b"100000") + entry(b"6", b"4000000000") + \
    b">+-=_<,." + b">" * 10 + b"+" * 15 + entry(b"1", b"Dragon") + b"R"
PLAYER = b"P" + entry(b"1", b"Alice") + entry(b"2", b"Al") + entry(b"3", b"1") + \
    entry(b"4", b"5") + entry(b"5", b"-1") + entry(b"6", b"19") + entry(b"7", b"30") + \
    entry(b"8", b"40") + entry(b"9", b"3") + entry(b"A", b"9") + entry(b"B", b"1") + \
    entry(b"C", b"0") + entry(b"D", b"42abc") + entry(b"E", b"+5") + entry(b"J", b"7") + \
    entry(b"K", b"3") + entry(b"L", b"30000") + entry(b"M", b"abc") + ENTER + \
    entry(b"N", b"01/02/93") + entry(b"O", b"100000") + entry(b"P", b"-1") + \
    entry(b"Q", b"7") + entry(b"R", b"1") + entry(b"S", b"9") + entry(b"T", b"8") + \
    b"*n*y" + b">" * 3 + b"<," + entry(b"1", b"x" * 40) + b"-"
WEAPON = b"W" + entry(b"1", b"Longsword") + entry(b"1", b"Axe") + entry(b"2", b"-7") + \
    entry(b"3", b"99") + b"." * 21 + b"R"
RESET = b"Rn" + b"Ryn" + b"RYy" + b"x"
FULL_TOUR = ARMOUR + BAR + CLASS + GENERAL + MONSTER + PLAYER + WEAPON + RESET + \
    b"B" + entry(b"1", b"after the reset") + b"rQ"

HOSTILE = b"\x1b]0;owned\x07\x1b]52;c;aGk=\x07\x1b[31m\x9b2J\x9d0;t\x07\x0e\x0f\xc3\xe2"


def users_image():
    """A player base with values in the fields that only embupdat changes, in
    the fixed fields and in slots 0, 5, 7 and 249 of player_att."""
    data = bytearray(36002)
    for offset, value in [(0, 7), (2, 1), (5502, 3), (6002, 10), (6502, 2), (7002, 4),
                          (8002, 5), (6002 + 10, 32767), (6502 + 10, 1), (6002 + 14, 20),
                          (6502 + 14, -5), (5502 + 498, 4), (6002 + 498, -32768),
                          (6502 + 498, -1)]:
        struct.pack_into("<h", data, offset, value)
    return bytes(data)


# Its first 8502 bytes hold every value; the rest is zero.
USERS = zero_padded(users_image()[:8502])


EMBSETUP_SEEDS = {
    "empty_directory_full_tour": session([MISSING] * 7, FULL_TOUR),
    "quit_at_once": session([MISSING] * 7, b"Q"),
    "menu_keys_ignored": session([MISSING] * 7, b"Dx9 \r\x1b" + ARROW_UP + FUNCTION_1 + b"q"),
    "full_files_player_editor": session(
        [repeated(b"\x05\x00\xff\xffBob\x00"), repeated(b"\x01\x00\x02\x00"),
         repeated(b"Orc\x00\x10\x27"), repeated(b"Mace\x00"), repeated(b"Robe\x00"),
         repeated(b"hi\x00\x02\x00"), repeated(b"Mage\x00\x01\x00")],
        PLAYER + b"Q"),
    "short_and_long_files_end_in_entry": session(
        [exact(users_image()[:100]), zero_padded(b"\x0f\x00\xfa\x00\x01\x02\x03\x04",
                                                 long_file=True),
         repeated(b"Rat\x00", long_file=True), exact(b""), exact(b"\x00" * 721),
         exact(b"\x01\x02"), zero_padded(b"Thief")],
        MONSTER[:-1] + b"1Half typed"),
    "hostile_names": session(
        [repeated(HOSTILE)] * 7,
        b"Ar" + b"Br" + b"Cr" + b"Gr" + b"Mr" + b"P>-" + b"Wr" + b"Q"),
    "hangup_in_editor": session(
        [USERS] + [MISSING] * 6,
        b"G" + entry(b"4", b"20") + b"1Hal" + SIGHUP),
    "terminate_in_player_editor": session(
        [USERS] + [MISSING] * 6,
        b"P" + entry(b"D", b"99") + b">" + SIGTERM),
    "end_of_input_in_menu": session([MISSING] * 7, b"A" + entry(b"1", b"Plate") + b"R" +
                                    END_OF_INPUT),
    "pastes_escape_and_line_editing": session(
        [MISSING] * 7,
        paste(b"QRA") + alt(b"q") + b"A" + paste(b"1>") + b"1ad" + ARROW_LEFT +
        paste(b"bc\r\nXYZ") + ENTER + b"2" + b"12" + ESCAPE + b"3" + ENTER + ESCAPE + b"R" +
        b"G7" + paste(b"Y") + b"n" + b"R" + b"Q"),
    "reset_then_edit_converse": session(
        [USERS] + [repeated(b"\x11\x22")] * 6,
        b"RYy " + b"B" + entry(b"1", b"new line") + b"r" + b"P" + b">" + b"-Q"),
}


def embupdat_seeds():
    full = bytearray(users_image())
    full[10502:10502 + 6] = b"Alice\0"
    full = bytes(full)
    long_file = full + bytes(range(256)) * 15 + b"tail"
    return {
        "empty": b"",
        "short": full[:6100],
        "full": full,
        "long": long_file,
    }


# The key decoder's mode byte: bit 0 UTF-8, bit 1 a token program, bit 2 no keypad forms.
RAW_8BIT, RAW_UTF8, PROGRAM_8BIT, PROGRAM_UTF8 = 0, 1, 2, 3
NO_KEYPAD = 4  # mode bit 2: a keypad that never sends its ESC O forms
PASTE_START = b"\x1b[200~"
PASTE_END = b"\x1b[201~"


def op(kind, *operands):
    """A token of a key decoder program: its opcode (kind 0-14) and operands."""
    return bytes([kind, *operands])


KEY_DECODER_SEEDS = {
    "raw_xterm_keys": bytes([RAW_UTF8]) + b"a\x1b[A\x1b[1;5D\x1b[3;2~\x1b[15;5~\x1b[1;2P"
                                          b"\x1bOP\x1b[24~\x1b[Z\xc3\xa9",
    "raw_linux_and_keypad": bytes([RAW_UTF8]) + b"\x1b[[A\x1b[[E\x1b[1~\x1b[4~\x1bOp\x1bOM"
                                                b"\x1bOj\x1b\x1b[A\x1bx",
    "raw_reports": bytes([RAW_UTF8]) + b"\x1b[?1;2c\x1b[24;80R\x1b[27;5;13~\x1b[>0u\x1b[I"
                                       b"\x1b[1;\x1b[A\x1b[12\r" + b"\x1b[" + b"1" * 40 + b"Ab",
    "raw_paste": bytes([RAW_UTF8]) + PASTE_START + b"a\r\nb\x1b[20x\x1b" + PASTE_END +
                 PASTE_END + b"c\x1b",
    "raw_8bit": bytes([RAW_8BIT]) + b"\x82\xff\x1b\x82\x1b[1\x9b\x1bOS",
    "program_mixed": bytes([PROGRAM_UTF8]) + op(0, 0x41) + op(3, 1, 3, 1, 1, 0x0F) +
                     op(10) + op(4, 0, 1, 2, 3) + op(6, ord("q")) + op(5, 3) +
                     op(11, 0) + op(9, 2) + op(2, 0xC3, 1, 2, 3),
    "program_paste_and_long": bytes([PROGRAM_UTF8]) + op(7, 12) + b"ab\x00cd\x08\x09ef\x01gh" +
                              op(10) + op(8, 5, 1, 3, 1) + op(11, 5, 9, 1) + op(12),
    "raw_unasked": bytes([RAW_UTF8]) + b"\x1b[M Q%\x1b[<0;49;5M\x1b[32;49;5M\x1b[O"
                                       b"\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\\x1b]52;c;eA==\x07"
                                       b"\x1bP1$r0;1m\x1b\\\x1b_Gi=1;OK\x1b\\\x1b[7$\x1b[3^\x1b[M",
    "program_unasked": bytes([PROGRAM_UTF8]) + op(13, 0, 0x20, 0x51, 0x25) + op(13, 4, 0, 3) +
                       b"rgb" + op(10) + op(13, 1, 0, 49, 5, 1) + op(14, 7) + op(11, 8, 1) +
                       op(11, 9) + op(11, 10, 0x41),
    "program_no_keypad": bytes([PROGRAM_UTF8 | NO_KEYPAD]) + op(5, 4) + op(5, 0) + op(4, 0, 0, 0x41) +
                         op(0, 0x41),
    "program_8bit": bytes([PROGRAM_8BIT]) + op(2, 0x82) + op(6, 0xE9) + op(3, 0, 2, 1, 2, 0, 0x3E) +
                    op(11, 2) + op(1, 0x30),
}


# The merge's files, in load order, and the images an edit writes to.
USERS_FILE, CONFIG_FILE, MONSTERS_FILE, WEAPONS_FILE, ARMOUR_FILE, CONVERSE_FILE, CLAS_FILE = \
    range(7)
LOADED, SESSION, DISK = 1, 2, 4


def merge_input(file, length_delta, seed, *edits):
    """A merge input: the file, the disk's length less the record's, the
    images' start and the edits."""
    return bytes([file]) + struct.pack("<hB", length_delta, seed) + b"".join(edits)


def merge_edit(images, array, value, byte_in_value, byte):
    return bytes([images, array]) + struct.pack("<H", value) + bytes([byte_in_value, byte])


def merge_text(images, array, value, text):
    """Edits that write a text and its zero byte into a text value."""
    return b"".join(merge_edit(images, array, value, i, c) for i, c in enumerate(text + b"\0"))


# Field array numbers of the layouts.
PLAYER_ATT, PLAYER, PLAYER_BANK = 13, 22, 25
SYSNAME, PCBOARD = 3, 10
MONSTER_NAME, MONSTER_GOLD = 0, 4
PRICE = 2
NAME = 0
CONVERSE_TEXT, CONVERSE_PL = 0, 1
STARTHP = 3

MERGE_SEEDS = {
    "no_other_writer": merge_input(
        USERS_FILE, 0, 7, merge_edit(SESSION, PLAYER_ATT, 3, 0, 99),
        merge_text(SESSION, PLAYER, 0, b"Alice")),
    "only_another_writer": merge_input(
        MONSTERS_FILE, 0, 7, merge_edit(DISK, MONSTER_GOLD, 33, 2, 1),
        merge_text(DISK, MONSTER_NAME, 149, b"Dragon")),
    "both_on_other_fields": merge_input(
        USERS_FILE, 0, 7, merge_edit(SESSION, PLAYER_ATT, 3, 0, 50),
        merge_edit(DISK, PLAYER_ATT, 4, 1, 0xFF), merge_edit(DISK, PLAYER_BANK, 5, 0, 0xE8)),
    "both_on_one_field": merge_input(
        CLAS_FILE, 0, 7, merge_edit(SESSION, STARTHP, 2, 0, 30),
        merge_edit(DISK, STARTHP, 2, 1, 40)),
    "both_the_same_change": merge_input(
        WEAPONS_FILE, 0, 7, merge_edit(SESSION | DISK, PRICE, 19, 2, 1)),
    "a_renamed_line": merge_input(
        CONVERSE_FILE, 0, 7, merge_text(SESSION, CONVERSE_TEXT, 1, b"Bob"),
        merge_text(DISK, CONVERSE_TEXT, 1, b"Bob Smithers"),
        merge_edit(DISK, CONVERSE_PL, 19, 0, 5)),
    "a_longer_file": merge_input(
        CONFIG_FILE, 64, 7, merge_text(SESSION, SYSNAME, 0, b"Bob"),
        merge_edit(DISK, PCBOARD, 0, 0, 1)),
    "a_file_cut_short": merge_input(
        ARMOUR_FILE, -109, 7, merge_edit(SESSION, PRICE, 19, 0, 5),
        merge_edit(SESSION, PRICE, 18, 0, 0), merge_text(SESSION, NAME, 2, b"Mace")),
    "a_short_file_as_loaded": merge_input(
        USERS_FILE, -32768, 0, merge_edit(SESSION, PLAYER_ATT, 3, 0, 7),
        merge_text(SESSION, PLAYER, 249, b"Zed")),
    "an_empty_file": merge_input(
        CLAS_FILE, -155, 7, merge_edit(LOADED | SESSION, STARTHP, 4, 1, 9),
        merge_edit(SESSION, STARTHP, 0, 0, 1)),
}

# Tables of the import, in the order of its table byte; bit 3 asks for JSON.
PLAYERS, MONSTERS, BAR, OPTIONS, WORLD = 0, 1, 5, 6, 7
JSON = 8


def import_input(table, files, document):
    return bytes([table, files]) + document.encode()


IMPORT_SEEDS = {
    "players_tsv_one_field": import_input(
        PLAYERS, 0, "slot\tplayer_hands\tplayer\n3\t500\tCaf\u00e9\n"),
    "monsters_json": import_input(
        MONSTERS | JSON, 5, '[{"level": 3, "monster": 2, "gold": 77, "name": "\u263a"}]'),
    "world_json": import_input(
        WORLD, 0, '{"options": [{"sysname": "New"}], "bar": [{"line": 1, "text": "Hi", "pl": 3}]}'),
    "options_tsv_crlf": import_input(OPTIONS, 0x11, "sysname\tpcboard\r\nOld\t1\r\n"),
    "monsters_tsv_rejected": import_input(
        MONSTERS, 0, "level\tmonster\thp\n11\t1\t70000\n1\t1\tx\n"),
    "bar_json_rejected": import_input(
        BAR | JSON, 3, '[{"line": 0, "text": "a\\tb"}, {"line": 0}]'),
    "bar_json_number_overflow": import_input(BAR | JSON, 0, '[{"line": 1, "pl": 1e999}]'),
}

# printable seeds are texts as messages quote them: names, arguments and
# settings with controls, reordering characters and bytes that are no UTF-8.
PRINTABLE_SEEDS = {
    "plain_name": b"users.dat",
    "clipboard_sequence": b"\x1b]52;c;SGk=\x07",
    "right_to_left_and_c1": "a\u202eb\u009bc".encode(),
    "no_utf8": b"\xff\xc0\x80\xed\xa0\x80\xe2\x82",
    "accent_and_backslash": "caf\u00e9 \\x41".encode(),
}


def write(directory, seeds):
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        old.unlink()
    for name, data in seeds.items():
        (directory / name).write_bytes(data)


if __name__ == "__main__":
    write(HERE / "corpus" / "embsetup", EMBSETUP_SEEDS)
    write(HERE / "corpus" / "embupdat", embupdat_seeds())
    write(HERE / "corpus" / "key_decoder", KEY_DECODER_SEEDS)
    write(HERE / "corpus" / "merge", MERGE_SEEDS)
    write(HERE / "corpus" / "import", IMPORT_SEEDS)
    write(HERE / "corpus" / "printable", PRINTABLE_SEEDS)
