// How the writers read names, whose bytes need not be UTF-8: as UTF-8 where they are, and a
// byte that starts no well-formed sequence as the Latin-1 character of its value, so that every
// name reads as something and every text written from it is valid UTF-8.
#ifndef QUORBEL_WRITER_CHARACTERS_H_
#define QUORBEL_WRITER_CHARACTERS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quorbel {

/// The character at text[i] and the number of bytes it takes, read as above.
std::pair<std::uint32_t, std::size_t> CharacterAt(std::string_view text, std::size_t i);

}  // namespace quorbel

#endif  // QUORBEL_WRITER_CHARACTERS_H_
