/*
 * Holds the bar patterns the encoder looks up, as constant data without any logic. The row number
 * is the digit or symbol value itself, and where a string of characters stands beside a table, a
 * character's place in that string is its row. The order therefore carries meaning twice, for the
 * pattern drawn and for the check sums built on these values, so a row must not be moved, inserted
 * or dropped on one side alone.
 */
#include "barcode_tables.h"

namespace barcode_tables {

// Weights 1-2-4-7 plus parity; the same table serves the three 2 of 5 codes.
const std::array<const char*, 10> kTwoOfFive = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                                "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

// ISO/IEC 16388, table of Code 39 characters.
const char kCode39Chars[44] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Every row has three wide elements among its nine, a quick test for a mistyped row. 'A' stands at
// place 10 of kCode39Chars, so its pattern is row 10, "wnnnnwnnw", and it counts 10 in a mod 43
// sum.
const std::array<const char*, 43> kCode39 = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw",  // 0-4
    "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn",  // 5-9
    "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn",  // A-E
    "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn",  // F-J
    "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn",  // K-O
    "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn",  // P-T
    "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",  // U-Y
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",  // Z - . space $
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn"};                           // / + %
// Kept out of the table because it has no check value; as a 44th row it would be taken for data.
const char* const kCode39Star = "nwnnwnwnn";

// ISO/IEC 16388 annex, full ASCII: codes 0..127.
const std::array<const char*, 128> kFullAscii = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O", "$P", "$Q", "$R",
    "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E", " ",  "/A", "/B", "/C", "/D", "/E",
    "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O", "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",
    "9",  "/Z", "%F", "%G", "%H", "%I", "%J", "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",
    "L",  "M",  "N",  "O",  "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N",
    "%O", "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O", "+P", "+Q",
    "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// AIM USS Code 93, character table (values 0..46).
const char kCode93Chars[44] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// The widths of a row add up to nine modules, as in 1+3+1+1+1+2 for row 0. The last four rows,
// values 43 to 46, have no character in kCode93Chars and must be reached by number.
const std::array<const char*, 47> kCode93 = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",  // 0-7
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",  // 8-F
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",  // G-N
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",  // O-V
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",  // W-Z - . space $
    "112131", "113121", "211131",                                                    // / + %
    "121221", "312111", "311121", "122211"};                                         // ($) (%) (/) (+)
const char* const kCode93Start = "111141";
// The start pattern plus a closing bar of one module, so ten modules instead of nine.
const char* const kCode93Stop = "1111411";

// ISO/IEC 15417, table of Code 128 symbol values.
const std::array<const char*, 107> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  // 0-7
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222",  // 8-15
    "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131",  // 16-23
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321",  // 24-31
    "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",  // 32-39
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121",  // 40-47
    "313121", "211331", "231131", "213113", "213311", "213131", "311123", "311321",  // 48-55
    "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224",  // 56-63
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",  // 64-71
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  // 72-79
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",  // 80-87
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",  // 88-95
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412",  // 96-103
    "211214", "211232", "2331112"};                                                  // 104-106

// ANSI/AIM BC3 (Codabar), with the start/stop characters A to D.
const char kCodabarChars[21] = "0123456789-$:/.+ABCD";
// Digits, '-' and '$' have two wide elements, the other characters three, so symbols with equally
// many characters can differ in length.
const std::array<const char*, 20> kCodabar = {"nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn",   // 0-4
                                              "wnnnnwn", "nwnnnnw", "nwnnwnn", "nwwnnnn", "wnnwnnn",   // 5-9
                                              "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw", "wnwnwnn",   // - $ : / .
                                              "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn"};  // + A B C D

// USPS POSTNET, digit table.
const std::array<const char*, 10> kPostnet = {"11000", "00011", "00101", "00110", "01001",
                                              "01010", "01100", "10001", "10010", "10100"};

// ISO/IEC 15420, number set A.
const std::array<const char*, 10> kEanSetA = {"3211", "2221", "2122", "1411", "1132",
                                              "1231", "1114", "1312", "1213", "3112"};
// The first digit has no bars of its own and is carried by this choice of sets alone. With first
// digit 4 the row is "ABAABB": digits 2, 4 and 5 come from set A, digits 3, 6 and 7 from set B.
// First digit 0 uses set A throughout.
const std::array<const char*, 10> kEan13Parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                  "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// The check digit is likewise carried only by the sets. Check digit 3 gives "BBAAAB", and number
// system 1 turns that into "AABBBA". Each row begins with B, so an exchanged row, beginning with
// A, can't be mistaken for a plain one.
const std::array<const char*, 10> kUpcEParity = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                 "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
// Each row has two B among five places; the ten rows are all such choices, so the check value can
// be read back from the sets. Check value 1 gives "BABAA".
const std::array<const char*, 10> kAddOn5Parity = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                                   "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

}  // namespace barcode_tables
