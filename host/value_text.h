// Numbers as short display texts. Every writer puts at most maxLen characters
// and then a terminating zero into `text`, which must hold maxLen + 1 bytes;
// a negative maxLen or a null `text` writes nothing.
#pragma once

#include "vst_abi.h"

// Copies `source` (cut to maxLen characters) and a terminating zero.
void writeBoundedText(const char* source, char* text, VstInt32 maxLen);

// Eight characters at most, sign and point included, fraction digits truncated:
// 1.5 -> "1.500000", -6.0206 -> "-6.02059". "Huge!" when the integer digits do
// not fit, "NaN" for a value that is not a number.
void writeFloatText(float value, char* text, VstInt32 maxLen);

// Decimal digits with a leading "-" when negative; "Huge!" from 100000000 up
// and for magnitudes of more than nine digits.
void writeIntText(VstInt32 value, char* text, VstInt32 maxLen);
