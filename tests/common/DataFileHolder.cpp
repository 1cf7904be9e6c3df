// Another process holding a data file as a writing copy of the program does
// (the program's own lock call on a descriptor open for writing), until its
// input ends. Says "held" (or "refused") on a line of its own once it knows.
//
//   data_file_holder FILE
#include "platform/FileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: data_file_holder FILE\n";
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    const bool held = fd >= 0 && platform::TryLockByte(fd, platform::LockByte::Data, true) == 0;
    std::cout << (held ? "held" : "refused") << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return held ? 0 : 1;
}
