// The shared libraries the binary names for the loader to map at its start (DT_NEEDED): each
// costs the start a mapping and its relocations, so those the program can do without at its
// start are linked in or loaded when first needed.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

std::vector<std::string> librariesNeeded(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> needed;
    if (image.size() < sizeof(Elf64_Ehdr)) return needed;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::memcpy(&sections[i], image.data() + header.e_shoff + i * sizeof(Elf64_Shdr),
                    sizeof(Elf64_Shdr));
    }
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNAMIC) continue;
        const Elf64_Shdr& strings = sections[section.sh_link];
        for (std::size_t off = 0; off + sizeof(Elf64_Dyn) <= section.sh_size;
             off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, image.data() + section.sh_offset + off, sizeof entry);
            if (entry.d_tag == DT_NEEDED) {
                needed.emplace_back(image.data() + strings.sh_offset + entry.d_un.d_val);
            }
        }
    }
    return needed;
}

struct NotMapped {
    const char* library;
    const char* why;
};

// The sound library is loaded when the sound device is first opened (the greeting chirp of
// sound_test reaches the device through it); the terminfo library is linked in.
const NotMapped kNotMapped[] = {
    {"libasound", "loaded when the sound device is first opened"},
    {"libtinfo", "linked in"},
};

TEST(StartLibraries, TheseAreNotMappedAtTheStart) {
    const std::vector<std::string> needed = librariesNeeded(yagiOptions().binary);
    ASSERT_FALSE(needed.empty());  // the C library at least
    for (const NotMapped& n : kNotMapped) {
        for (const std::string& library : needed) {
            EXPECT_EQ(library.find(n.library), std::string::npos)
                << library << " is mapped at the start, but should be " << n.why;
        }
    }
}

}  // namespace

}  // namespace yagi
