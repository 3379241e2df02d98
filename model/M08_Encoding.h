#pragma once
// The encoding words of the execution section's outputs.
#include <QString>

namespace M08_Encoding {
// Sets code from text; other texts leave it. Output texts know only "シフトJIS" and "Unicode".
void Read(const QString& text, short& code, bool allCodes);
// The word of the code; empty for an unknown code.
QString Write(short code);
} // namespace M08_Encoding
