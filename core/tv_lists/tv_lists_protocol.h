#pragma once

#include <cstdint>

// Constants shared with the phone page that the pairing link opens. The page is made
// elsewhere: whoever changes a value here changes it there too, or pairing stops working.
//
//   label  "vexilon-tv-lists-v1.0"  (21 ASCII characters; the HKDF-SHA256 salt, the pairing
//                                     key the input key, infos "id", "enc" and "mac", 32 bytes)
//   envelope version 1; type bytes: state 1 (television), changes 2 (phone), result 3
//   (television).
namespace tv_lists_protocol {

inline constexpr char derivationLabel[] = "vexilon-tv-lists-v1.0";
static_assert(sizeof(derivationLabel) - 1 == 21, "the label is 21 ASCII characters");

inline constexpr std::uint8_t envelopeVersion = 1;
inline constexpr std::uint8_t stateType = 1;
inline constexpr std::uint8_t changesType = 2;
inline constexpr std::uint8_t resultType = 3;

} // namespace tv_lists_protocol
