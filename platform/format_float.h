#pragma once
// Number texts as the program writes and reads them: "." is always the
// decimal separator, whatever the machine's locale says.
#include <QString>

// General form with up to 15 significant digits: 0.1 + 0.2 gives "0.3",
// 12.50 gives "12.5", 100 gives "100". Not finite gives "0".
QString FloatToText(double value);

// Reads a number written with "." (blanks around it allowed). A text that
// is not a finite number gives 0 and *ok false.
double TextToFloat(const QString& text, bool* ok = nullptr);

// Display formats of the grids: digit placeholders "0" (always shown) and
// "#" (shown when significant), one ".", "," in the integer part for
// thousands groups, quoted or other literal text around the number, and up
// to three ";"-separated sections (positive;negative;zero).
// Rounds half away from zero on the 15-digit decimal value, so 2.675 with
// "#0.00" gives "2.68" and 0.125 gives "0.13".
// Examples: "#0.00" 3.5 -> "3.50"; "#,##0.00" 1234.5 -> "1,234.50";
// "0" 2.5 -> "3"; empty format -> FloatToText.
QString FormatFloat(const QString& format, double value);
