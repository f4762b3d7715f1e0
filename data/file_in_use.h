// Whether another process has a file open, as far as this process can see:
// a process that holds a file open and writes through its descriptor after
// the file was replaced by a new one writes to the old, unlinked file, and
// its writes are lost. Such a file is written in place instead.
//
// The kernel tells whether any process has a file open for writing to
// whoever may take a lease on it: its owner, and root. Other users see only
// the processes whose open files /proc shows them, their own; a game that
// runs under another account is then not seen (file_write.h's in-place
// setting covers that case).
#pragma once

#include <sys/stat.h>

#include <string>

// Another process that has the file of that device and inode open: "process
// 4242 (embrith) has it open", its name escaped as messages quote it; empty
// where none is seen.
std::string open_elsewhere(const struct stat& file);

// Whether another process has the file open for writing, given a read-only
// descriptor fd of it (this process must have no descriptor of it open for
// writing), and file, its fstat: a read lease is refused while a writer
// has it open. The process as open_elsewhere names it ("another process
// has it open for writing" where /proc does not show it); empty where
// there is none. Where no lease can be taken, what open_elsewhere sees.
std::string open_for_writing_elsewhere(int fd, const struct stat& file);
