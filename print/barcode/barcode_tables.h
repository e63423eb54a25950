#pragma once
// Character pattern tables of the linear symbologies, each as its
// standard publishes it. Patterns are kept in the notation that standard
// uses; FlatbarCode.cpp turns them into width strings.
#include <array>

namespace barcode_tables {

// Two-of-five digit patterns (five elements, 'n' narrow, 'w' wide), shared
// by Interleaved 2 of 5 (ISO/IEC 16390), Industrial 2 of 5 and Matrix 2 of 5.
extern const std::array<const char*, 10> kTwoOfFive;

// Code 39 (ISO/IEC 16388): the 43 data characters in check-value order
// and their nine-element patterns (bar, space, ..., bar; 'n'/'w'). The
// start/stop character "*" is kept apart.
extern const char kCode39Chars[44];
extern const std::array<const char*, 43> kCode39;
extern const char* const kCode39Star;

// Full ASCII of Code 39 (ISO/IEC 16388 annex), also used by Code 93 with
// its shift characters: for each code 0..127 one or two characters, where a
// leading '$', '%', '/' or '+' is the shift.
extern const std::array<const char*, 128> kFullAscii;

// Code 93 (AIM USS Code 93): 47 characters in value order, 43 data
// characters followed by the shifts ($) (%) (/) (+); patterns are module
// counts bar, space, bar, space, bar, space.
extern const char kCode93Chars[44];
extern const std::array<const char*, 47> kCode93;
extern const char* const kCode93Start;  // also the stop without its bar
extern const char* const kCode93Stop;

// Code 128 (ISO/IEC 15417): symbol values 0..105 as module counts bar,
// space, ..., space; 106 is the stop with its termination bar.
extern const std::array<const char*, 107> kCode128;
constexpr int kCode128CodeB = 100;
constexpr int kCode128Fnc1 = 102;
constexpr int kCode128StartA = 103;
constexpr int kCode128StartB = 104;
constexpr int kCode128StartC = 105;
constexpr int kCode128Stop = 106;

// Codabar (ANSI/AIM BC3): characters and seven-element patterns
// (bar, space, ..., bar; 'n'/'w').
extern const char kCodabarChars[21];
extern const std::array<const char*, 20> kCodabar;

// MSI Plessey: each digit as four bits, most significant first.
// POSTNET (USPS DMM 708.4): five bars per digit, '1' full and '0' half.
extern const std::array<const char*, 10> kPostnet;

// EAN/UPC (ISO/IEC 15420): set A (odd parity, "L") as module counts space,
// bar, space, bar. Set C ("R") is the same widths starting with a bar, set
// B ("G", even parity) the set C pattern reversed.
extern const std::array<const char*, 10> kEanSetA;
// EAN-13 parity of digits 2..7 by the first digit ('A' or 'B').
extern const std::array<const char*, 10> kEan13Parity;
// UPC-E parity of the six digits by the check digit, number system 0
// ('A' odd, 'B' even); number system 1 is the same row exchanged.
extern const std::array<const char*, 10> kUpcEParity;
// Five-digit add-on parity by its check value ('A' odd, 'B' even).
extern const std::array<const char*, 10> kAddOn5Parity;

}  // namespace barcode_tables
