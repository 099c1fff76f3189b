/*
 * Writes a flat dictionary of bool, integer, real and string values as an XML property list and
 * reads one back with QXmlStreamReader. Writing builds one line per element and joins them.
 * Reading walks the start elements inside the top dict, pairing each key with the value element
 * that follows it.
 */
#include "platform/sys/PropertyList.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <charconv>
#include <cstdio>

namespace platform::plist {

std::string escapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

namespace {

std::string valueElement(const Value& v) {
    if (auto b = std::get_if<bool>(&v)) return *b ? "<true/>" : "<false/>";
    if (auto i = std::get_if<int64_t>(&v)) return "<integer>" + std::to_string(*i) + "</integer>";
    if (auto d = std::get_if<double>(&v)) {
        char buf[64];
        // Seventeen significant digits are enough for a double to read back the same; 0.1 is
        // written as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return std::string("<real>") + buf + "</real>";
    }
    return "<string>" + escapeXml(std::get<std::string>(v)) + "</string>";
}

std::string text(QXmlStreamReader& xml) {
    // IncludeChildElements folds the text of any nested elements into the result instead of
    // stopping with an error.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
}

std::optional<Value> readValue(QXmlStreamReader& xml) {
    auto name = xml.name();
    if (name == u"true") {
        xml.skipCurrentElement();
        return Value{true};
    }
    if (name == u"false") {
        xml.skipCurrentElement();
        return Value{false};
    }
    if (name == u"string") return Value{text(xml)};
    if (name == u"integer") {
        std::string t = text(xml);
        int64_t v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole text must be a decimal int64: "12x", " 12", "+5" or a value out of range give
        // no value, and the entry is dropped.
        if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
        return Value{v};
    }
    if (name == u"real") {
        bool ok = false;
        double v = QString::fromStdString(text(xml)).toDouble(&ok);
        if (!ok) return std::nullopt;
        return Value{v};
    }
    // Any other element (array, dict, data, date) is skipped together with its children, so the
    // loop resumes at the next sibling.
    xml.skipCurrentElement();
    return std::nullopt;
}

}  // namespace

std::string writeDictionary(const Dictionary& dict) {
    std::vector<std::string> lines = {XML_DECLARATION, PLIST_DOCTYPE, R"(<plist version="1.0">)",
                                      "<dict>"};
    for (const auto& [key, value] : dict) {
        lines.push_back("\t<key>" + escapeXml(key) + "</key>");
        lines.push_back("\t" + valueElement(value));
    }
    lines.push_back("</dict>");
    lines.push_back("</plist>");
    return joinLines(lines) + "\n";
}

std::optional<Dictionary> parseDictionary(const std::string& data) {
    QXmlStreamReader xml(QByteArray::fromStdString(data));
    // The first start element must be plist and the second dict; the XML declaration and the
    // DOCTYPE are not start elements.
    if (!xml.readNextStartElement() || xml.name() != u"plist") return std::nullopt;
    if (!xml.readNextStartElement() || xml.name() != u"dict") return std::nullopt;
    Dictionary dict;
    std::optional<std::string> key;
    // readNextStartElement returns false at the closing dict tag, so nothing after the top
    // dictionary is read.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"key") {
            key = text(xml);
            continue;
        }
        auto value = readValue(xml);
        // A value with no key before it, or one that cannot be read, is dropped. The key is
        // cleared after every value, so it never pairs with a later one. For a repeated key the
        // last value wins.
        if (key && value) dict[*key] = *value;
        key.reset();
    }
    if (xml.hasError()) return std::nullopt;
    return dict;
}

}  // namespace platform::plist
