#pragma once
// XML property lists: text escaping, the fixed header lines, and a flat
// dictionary of plain values (what a defaults domain holds).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::plist {

// The first two lines of every XML property list.
inline constexpr const char* XML_DECLARATION = R"(<?xml version="1.0" encoding="UTF-8"?>)";
inline constexpr const char* PLIST_DOCTYPE =
    R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)";

// `text` with the five characters XML reserves (& < > " ') written as entities.
std::string escapeXml(const std::string& text);

// The lines joined by single line feeds, no line feed after the last one.
std::string joinLines(const std::vector<std::string>& lines);

// One plain value of a dictionary: <true/>/<false/>, <integer>, <real>, <string>.
using Value = std::variant<bool, int64_t, double, std::string>;
using Dictionary = std::map<std::string, Value>;

// The dictionary as a whole XML property list, keys in order, one tab per
// level, ending with a line feed.
std::string writeDictionary(const Dictionary& dict);

// The top dictionary of an XML property list. Entries whose value is not a
// plain value (arrays, nested dictionaries, data, dates) are skipped. None when
// the text is not a property list with a dictionary at its top.
std::optional<Dictionary> parseDictionary(const std::string& xml);

}  // namespace platform::plist
