#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A small JSON reader and writer for the test programs: one value per text, UTF-8.
struct JsonValue {
    enum Type { kNull, kBool, kNumber, kString, kArray, kObject };

    Type type = kNull;
    bool boolean = false;
    double number = 0;
    bool integral = false;  // the number was written without fraction or exponent and fits 64 bits
    int64_t integer = 0;
    std::string string;
    std::vector<JsonValue> array;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member's value, or null when the object has no such member.
    const JsonValue* Find(const std::string& key) const;
};

// False with a reason when the text is not exactly one JSON value (blanks around it allowed).
bool ParseJson(const std::string& text, JsonValue& value, std::string& error);

std::string WriteJson(const JsonValue& value);
// A JSON string literal of UTF-8 text.
std::string JsonQuote(const std::string& utf8);
