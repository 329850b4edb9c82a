#pragma once
#include <string>

// printf-style formatting through a 5120-byte buffer; longer results are cut at 5119 bytes.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
